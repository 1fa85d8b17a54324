#pragma once

#include "core/JsonFile.h"
#include "core/JsonReader.h"
#include "core/JsonWriter.h"
#include "core/PublishedPresets.h"
#include "core/SystemNames.h"
#include "presets/HeldPreset.h"
#include "presets/PresetTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class FileWriteQueue;
class QCloseEvent;
class PresetFileChooser;

// The preset library of the current mode: the saved library (what the file
// holds) and the working library (what the editors change), recall of a
// preset into the editors, storing of edited values and the dirty state of
// the current preset, the library file, and the factory preset of the mode.
//
// It is a widget only for its parent and signals; it is never shown.
// Presets are numbered densely from 0 and stored under their preset string
// (Preset_000 .. Preset_999); a library holds at most trevasko::kMaxPresets presets.
// A preset read from the file and not edited is held as its text there
// (HeldPreset), both copies sharing it; an edited preset is held as its
// entries until it is saved. Whoever reads a preset's entries does so
// through preset() (or presetOf() for a stored value), whichever way it is
// held.
//
// Whenever its presets change (a read, a save of any kind, a paste, an
// import, a deletion, an edit stored, a revert, the preset menu refilled)
// it publishes an immutable copy of them with the menu's names
// (signalPresetsPublished), from which the engine recalls what the nav pad
// steps to; the library then follows the engine's recall (followRecall).
class PresetInterface : public QWidget
{
    Q_OBJECT

public:
    explicit PresetInterface(QWidget *parent = nullptr);
    ~PresetInterface() override;

    // A copy of the working preset of number n, unsaved edits included; empty
    // when there is none.
    QVariantMap getPresetMap(int n);

    enum class Copy { Working, Saved };
    // The entries of the working (or saved) preset under presetString,
    // unsaved edits included in the working one; empty when there is none.
    // The last few held presets expanded are kept, so a preset used several
    // times in a row is expanded once.
    PresetMap preset(const QString &presetString, Copy copy = Copy::Working) const;
    // The entries of a preset as a library or one of the lists stores it.
    PresetMap presetOf(const QVariant &stored) const;
    // Its "preset_name" entry as text, without expanding it.
    static QString presetNameOf(const QVariant &stored);

    // Writes the factory library files of both modes below the working
    // directory: ten copies of the standalone factory preset to
    // "./presets/trevaskoadvanced.json", then ten of the hosted one to
    // "./presets/hosted_trevaskoadvanced.json". A developer's operation.
    void writeDefualtJSON();

    // "standalone" or "hosted" as last given by slotSetMode.
    QString mode;
    PresetLibrary savedLibrary;
    // The presets in number order as the libraries store them (presetOf()
    // gives their entries).
    QList<QVariant> savedPresetList;
    PresetLibrary workingLibrary;
    QList<QVariant> workingPresetList;
    // The factory preset of the mode built last.
    PresetMap defaultPresetMap;
    JsonReader jsonParser;
    JsonWriter jsonSerializer;
    QString libraryPath;
    // -1 for none; set by every recall.
    int currentPreset = -1;

    // The names of the last refill of the preset menu: item i names preset
    // i, as the working library named it then.
    const QStringList &presetNames() const { return m_presetNames; }

    // The presets as last published.
    const PublishedPresets &publishedPresets() const { return m_published; }
    // The engine recalled preset presetNum by itself (the nav pad's step),
    // having taken the window's recalls up to request: it becomes the
    // current preset without a second recall (signalRecallPreset, then the
    // dirty state). False, with nothing changed, when a recall the window
    // asked for since is still on its way to the engine (which then plays
    // that one) or presetNum names no preset.
    bool followRecall(int presetNum, quint64 request);

signals:
    void signalRecallPreset(QVariantMap preset, QVariantMap jsonMasterMapCopy);
    // Every recall the window asks for (slotRecallPreset), after
    // signalRecallPreset, for the engine: the preset's number, its entries
    // and the request's serial number, which the engine's own recalls carry
    // back (followRecall).
    void signalEngineRecall(int presetNum, QVariantMap preset, quint64 request);
    // An immutable copy of the presets, after every change to them.
    void signalPresetsPublished(PublishedPresets presets);
    // A refill of the preset menu hands the names to the menu, then to the
    // setlist's menus, in this order (slotPopulatePresetMenu).
    void signalPopulatePresetMenu(QStringList presetNames);
    void signalPopulateSetlistMenus(QStringList presetNames);
    void signalAddRemovePreset();
    void signalPresetDirty(bool dirty);
    void signalPresetMenu(int goToPresetNum);
    // After every read: false when the library file exists but could not be
    // read (it could not be opened, was kept aside and the library starts
    // empty, or there was not memory enough to read it). The mode's setlist names presets of that file and is then held
    // as it is.
    void signalLibraryReadable(bool readable);
    // A write the user asked for (a save of any kind, a deletion, a paste or
    // an import into the library, an export) did not reach path, for
    // reason (GuardedJsonFile::failureReason); the debug lines say it too.
    // A write made on the writer's thread says it once it is done.
    void signalWriteFailed(QString path, QString reason);
    // A deletion the user asked for did not reach path, for reason: the
    // preset named name stays, in the file and in the library.
    void signalDeleteFailed(QString name, QString path, QString reason);

public slots:
    // Stores value under name in the working preset of presetNum (-1: the
    // current preset). A number that names no preset stores nothing.
    void slotStoreValue(QString name, QVariant value, int presetNum);
    // Emits signalPresetDirty once: whether any entry of the current working
    // preset differs from its saved value (PresetValues::equal).
    void slotCheckSaveState();
    void slotUpdateJSONPath();
    void slotReadJSON();
    void slotWriteJSON(QVariantMap jsonMap);
    void slotConstructDefaultStandaloneMap();
    void slotConstructDefaultHostedMap();
    // Makes i current, emits signalRecallPreset and then the dirty state.
    void slotRecallPreset(int i);
    void slotPopulateSetlistMenus();
    // "Preset_00%1" below 10 (negative numbers too), "Preset_0%1" below 100,
    // "Preset_%1" below 1000, a null text from 1000 on.
    QString slotGetPresetStringFromInt(int n);
    // The number of preset strings among the working library's keys, at most
    // trevasko::kMaxPresets. Other keys, even those containing "Preset", are carried
    // along untouched and never taken for a preset.
    int slotGetNumPresetsInJson();
    void slotSetMode(QString newMode);

    // Which presets exist, what is saved of them and what the preset menu
    // shows. Presets are added and removed through the two ordered lists and
    // then renumbered densely from them.
    void slotSavePreset();
    void slotSavePresetAs(QString presetName);
    void slotDeletePreset();
    void slotPopulatePresetLists();
    void slotRevertPreset();
    // Rebuilds the lists and hands the preset names, in preset-number
    // order, to the preset menu and the setlist; recalls nothing.
    void slotPopulatePresetMenu();
    void slotOrderPresetsInJson();

    // One preset to and from a single-preset file, fitted to the mode on
    // the way in.
    void slotExportPreset();
    void slotImportPreset();

public:
    // The file dialogs of export and import; nullptr restores the toolkit's
    // own. Not owned.
    void setFileChooser(PresetFileChooser *chooser);

    // Where SAVE, SAVE AS, a paste, an import and an export are written:
    // from an immutable copy, on the queue's writer, while this goes on (a
    // deletion and the save of the unsaved presets are written here, after
    // the writes asked for before them). nullptr restores the library's own
    // queue, which writes inline. Not owned; set it back before it goes.
    void setFileWriteQueue(FileWriteQueue *queue);
    // Waits for the library's writes under way and tells their outcomes.
    void finishWrites();

    // The guards of the operations that would otherwise put a preset under a
    // number the library does not hold (here and in the clipboard).
    // True when the current preset number names a preset of the working
    // library; otherwise prints a "WARNING: " line naming the operation.
    bool hasCurrentPreset(const char *operation);
    // True while one more preset fits under a preset string; otherwise
    // prints a "WARNING: " line naming the operation.
    bool hasRoomForPreset(const char *operation);

    // Appends preset after the last preset of both libraries, the same map in
    // each so it is not dirty: the lists are rebuilt from the libraries, the
    // preset appended to both and both libraries renumbered from them; then
    // the library file is written. Returns the new preset's number. Other
    // presets keep their unsaved edits, which stay out of the file.
    int appendPreset(const PresetMap &preset);

    // Whether any preset of the working library differs from its saved copy,
    // the current one or one left with edits before another was recalled.
    bool hasUnsavedPresets() const;
    // Saves every preset with unsaved edits in one write of the library
    // file, made before this returns (after the writes under way). False,
    // with the saved copies as they were, when the file could not be
    // written.
    bool saveUnsavedPresets();

    // Publishes every preset again, after a change made from outside (the
    // clipboard's paste).
    void publishPresets();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool isUnsaved(const QString &presetString) const;
    // Whether key is a preset string ("Preset_" and three digits).
    static bool isPresetString(const QString &key);
    // Renumbers the presets of the saved library densely from 0 in their
    // order when a hand-edited file skips numbers, since every operation
    // that adds or removes presets numbers them by their count.
    void closeNumberingGaps();
    // Says how many members of the saved library are not presets, when
    // any are: they cost memory and time on every read and save, and the
    // user may not know they are there.
    void reportMembersNotPresets() const;

    // Writes map to path; a map no file can carry is reported and written
    // nowhere (WriteFailed).
    static JsonFile::WriteResult writeLibraryFile(const QString &path, const QVariantMap &map);
    // The file text of map, or nothing (with a warning naming path) when a
    // value cannot be written. Safe on any thread.
    static std::optional<QByteArray> libraryText(const QString &path, const QVariantMap &map);
    // What slotWriteJSON does: map, an immutable copy, is written on the
    // queue's writer; then, here, written(true), or signalWriteFailed says
    // why and written(false).
    void writeLibrary(const QVariantMap &map, std::function<void(bool written)> written = {});
    // The same, written here once the writes asked for before are made;
    // true when the library file now holds map, otherwise the reason goes
    // to failure for the caller to say.
    bool writeLibraryNow(const QVariantMap &map, QString *failure);
    bool isLibraryProtected() const;
    // The folder export and import start in: the last one either used, or
    // the user's home; and the note of the one a chosen file lies in.
    QString presetFileFolder() const;
    void notePresetFileFolder(const QString &path);

    // Keeps the members of the library read as their text where that is the
    // writer's text of an object, on the reading threads.
    static QVariant keepPreset(const QString &name, QByteArrayView text);

    // Holds the saved preset under presetString as its text again, in both
    // libraries, once the file holds it as its working copy is. A copy
    // that is no longer saved (the preset was saved or edited again
    // meanwhile) is left as it is; saving is the stored value written.
    void holdSaved(const QString &presetString, const QVariant &saving);
    // Whether two stored presets are one stored value, shared.
    static bool sameStored(const QVariant &a, const QVariant &b);
    // Publishes the copy again with one preset replaced, as an edit leaves it.
    void publishPreset(int number);
    // Publishes the copy again with a value stored into one preset.
    void publishStore(int number, const QString &name, const QVariant &value);
    // Publishes every preset under names (item i names preset i).
    void publishPresets(const QStringList &names);
    // The working presets' names in number order, as a refill of the menu
    // names them.
    QStringList workingPresetNames();

    // A cache: what it keeps is never a preset's own state.
    mutable ExpandedPresets m_expanded;
    // The writes' own queue, inline, until another is given.
    std::unique_ptr<FileWriteQueue> m_ownWrites;
    FileWriteQueue *m_writes = nullptr;
    PresetFileChooser *m_fileChooser = nullptr;
    // Where the last export or import went, for the next one to start in;
    // empty until then (the user's home).
    QString m_presetFileFolder;
    QStringList m_presetNames;
    PublishedPresets m_published;
    // The serial number of the last recall the window asked for.
    quint64 m_recallRequests = 0;
    // A library file that exists but could not be read and has no copy
    // aside (it could not be opened, or the copy failed). It is never
    // written over: what is in memory is not its content, and an atomic
    // write would replace it where the old read-write open failed.
    QString m_unreadableLibraryPath;
};
