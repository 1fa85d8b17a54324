#pragma once

#include "core/JsonReader.h"
#include "core/JsonWriter.h"
#include "core/SetlistStepping.h"
#include "core/SystemNames.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <memory>

class FileWriteQueue;

// The 16-slot setlist of the current mode, free of widgets: what each slot
// has chosen from the names it may hold ("[EMPTY]" first, then the preset
// names the library hands over, in preset-number order, as the preset menu
// shows them), the list compiled from the slots, the mode's setlist file
// (rewritten after every compile) and stepping through the filled slots.
//
// A slot's choice is an index into the names, as a menu's would be: a name
// the library holds twice is chosen by its first entry. The compiled
// list is what stepping recalls and the file holds; it follows the choices
// at every compile (each choice made outside a refresh, and the end of a
// refresh).
//
// What stepping reads of the slots is handed on whenever it changes
// (signalSteppingChanged), so the engine steps from its own copy with the
// same rule; the position follows the engine's steps (slotFollowStep).
class SetlistModel : public QObject
{
    Q_OBJECT

public:
    explicit SetlistModel(QObject *parent = nullptr);
    ~SetlistModel() override;

    QString path() const { return m_path; }

    // The names a slot may hold; empty until the first list of presets.
    const QStringList &names() const { return m_names; }
    // A slot's choice (an index into names()), its text ("[EMPTY]" or a
    // preset name), and whether it is filled.
    int choice(int slot) const;
    QString slotText(int slot) const;
    bool isEnabled(int slot) const { return choice(slot) != 0; }

    // The preset names of the filled slots, in slot order.
    QStringList getSetlistMap() const;

    // What a step reads of the slots now.
    SetlistStepping stepping() const;
    // The slot the last step reached, -1 for none.
    int position() const { return m_position; }

    // Chooses names()[index] for the slot and compiles; an index outside
    // the names is no choice.
    void setChoice(int slot, int index);

    // Where the file is written, from a copy, after the writes asked for
    // before; nullptr restores the model's own queue, which writes inline.
    // Not owned; set it back before it goes.
    void setFileWriteQueue(FileWriteQueue *queue);

signals:
    void signalRecallPresetFromSetlist(QString presetName);
    // The names were replaced; every slot is empty.
    void signalNamesChanged();
    void signalChoiceChanged(int slot);
    // What a step reads of the slots changed (a choice, new names, a
    // compile).
    void signalSteppingChanged(SetlistStepping stepping);
    // The file did not take a choice the user made (setChoice), for reason
    // (GuardedJsonFile::failureReason); the debug lines say it too. A
    // write made on the writer's thread says it once it is done.
    void signalWriteFailed(QString path, QString reason);

public slots:
    void slotSetMode(QString m);
    void slotUpdateJSONPath();
    void slotReadSetlist();
    void slotWriteSetlist();
    // The names become "[EMPTY]" and the library's preset names; every slot
    // is emptied and nothing is compiled.
    void slotPopulateSetlistMenus(const QStringList &presetNames);
    // Each slot chooses again, by name among the library's preset names,
    // the preset the compiled list holds for it, then the list is compiled.
    void slotRefreshSetlistMenus(const QStringList &presetNames);
    void slotCompileSetlist();
    // true steps to the next filled slot, false to the previous one.
    void slotChangePreset(bool prevOrNext);
    // A step made elsewhere (the engine's, from the nav pad) reached
    // position.
    void slotFollowStep(int position);
    // While the current mode's library could not be read, its presets are
    // not in the preset menu and a rewrite would drop every name: the file
    // is then not written over.
    void slotSetLibraryReadable(bool readable);

private:
    // Sets a choice without compiling.
    void choose(int slot, int index);
    // slotCompileSetlist's list, without writing it.
    void compileList();
    // slotWriteSetlist's write; a choice the user made (told) says when the
    // file did not take it.
    void writeFile(bool told = false);
    void publishStepping();

    QString m_mode;
    QString m_path;
    QStringList m_names;
    std::array<int, trevasko::kSetlistSlotCount> m_choices{};
    QVariantMap m_setlistMap;
    JsonReader m_jsonParser;
    // The writes' own queue, inline, until another is given.
    std::unique_ptr<FileWriteQueue> m_ownWrites;
    FileWriteQueue *m_writes = nullptr;
    // The file exists but could not be read and has no copy aside.
    bool m_fileUnreadable = false;
    bool m_libraryReadable = true;
    // One warning per read (or library report) that holds the file.
    bool m_holdReported = false;
    int m_position = -1;
    // True until the first compile, so no step can search an unfilled list.
    bool m_setlistEmpty = true;
};
