#pragma once

#include "core/JsonReader.h"
#include "core/JsonWriter.h"
#include "core/SystemNames.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class Ui_setlistForm;

// The 16-slot setlist of the current mode: each slot names a preset of the
// preset menu or "[EMPTY]". The slots live in the setlist window (a tool
// window owned by this never-shown widget) and in the mode's setlist file,
// which is rewritten after every change. Stepping walks the filled slots.
class Setlist : public QWidget
{
    Q_OBJECT

public:
    static constexpr int slotCount = trevasko::kSetlistSlotCount;

    explicit Setlist(QWidget *parent = nullptr);
    ~Setlist() override;

    // The preset names of the filled slots, in slot order, read from the
    // slot menus.
    QStringList getSetlistMap() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The tool window with the rows; for the main window's widget sweep.
    QWidget *setlistWindowWidget() const { return setlistWindow; }
    QString path() const { return setlistPath; }

signals:
    void signalRecallPresetFromSetlist(QString presetName);

public slots:
    void slotSetMode(QString m);
    void slotUpdateJSONPath();
    void slotReadSetlist();
    void slotWriteSetlist();
    void slotPopulateSetlistMenus(QComboBox *presetMenu);
    void slotRefreshSetlistMenus(QComboBox *presetMenu);
    void slotCompileSetlist();
    void slotMenuChanged(int menuNum);
    // true steps to the next filled slot, false to the previous one.
    void slotChangePreset(bool prevOrNext);
    void slotShowSetlist();
    void slotInitComponents();
    // While the current mode's library could not be read, its presets are
    // not in the preset menu and a rewrite would drop every name: the file
    // is then not written over.
    void slotSetLibraryReadable(bool readable);

private:
    bool emptyEnabledSlot(QCheckBox *box);

    QString mode;
    QWidget *setlistWindow = nullptr;
    QList<QComboBox *> setlistMenus;
    QList<QCheckBox *> enableBoxes;
    QVariantMap setlistMap;
    JsonReader jsonParser;
    JsonWriter jsonSerializer;
    QString setlistPath;
    bool menusRefreshing = false;
    // The file exists but could not be read and has no copy aside.
    bool fileUnreadable = false;
    bool libraryReadable = true;
    // One warning per read (or library report) that holds the file.
    bool holdReported = false;
    int setlistPosition = -1;
    // True until the first compile, so no step can search an unfilled list.
    bool setlistEmpty = true;
    std::unique_ptr<Ui_setlistForm> ui;
};
