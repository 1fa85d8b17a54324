#pragma once

#include "core/SystemNames.h"
#include "presets/SetlistModel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class Ui_setlistForm;

// The setlist of the current mode (SetlistModel: the 16 slots, the mode's
// setlist file, stepping) and its tool window, a view of the model.
//
// The window is built the first time it is opened or asked for, not at
// start-up: until then the model alone serves the nav pad's stepping, the
// standalone send and the file. Once built, the window shows what the model
// holds (the names a slot may hold once the model has any, each slot's
// choice, a box checked exactly while its slot is filled) and follows it;
// each choice made in the window goes into the model at once.
//
// A never-shown widget (hidden), so that its tool window descends from the
// main window.
class Setlist : public QWidget
{
    Q_OBJECT

public:
    explicit Setlist(QWidget *parent = nullptr);
    ~Setlist() override;

    SetlistModel &model() { return m_model; }
    const SetlistModel &model() const { return m_model; }

    // The preset names of the filled slots, in slot order.
    QStringList getSetlistMap() const { return m_model.getSetlistMap(); }

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Whether the window has been built, and the window itself, built first
    // if need be.
    bool isWindowBuilt() const { return m_setlistWindow != nullptr; }
    QWidget *setlistWindowWidget();
    QString path() const { return m_model.path(); }

signals:
    void signalRecallPresetFromSetlist(QString presetName);
    // The file did not take a choice made in the window, for reason.
    void signalWriteFailed(QString path, QString reason);
    // The window was just built, hidden, for the main window's pass over
    // its widgets.
    void signalWindowBuilt(QWidget *window);

public slots:
    void slotSetMode(QString m);
    void slotUpdateJSONPath();
    void slotReadSetlist();
    void slotWriteSetlist();
    // The preset names, in preset-number order, as the library hands them
    // to the model (SetlistModel's slots of the same names).
    void slotPopulateSetlistMenus(const QStringList &presetNames);
    void slotRefreshSetlistMenus(const QStringList &presetNames);
    void slotCompileSetlist();
    // true steps to the next filled slot, false to the previous one.
    void slotChangePreset(bool prevOrNext);
    void slotShowSetlist();
    // While the current mode's library could not be read, the setlist file
    // is not written over.
    void slotSetLibraryReadable(bool readable);

private slots:
    // A slot menu's choice, made in the window, goes into the model.
    void slotMenuChanged(int index);

private:
    void ensureWindow();
    // The model's names in every menu, then every slot's choice.
    void showNames();
    void showChoice(int slot);
    // A press on a filled slot's box empties the slot; an empty slot's
    // box cannot be checked.
    bool emptyEnabledSlot(QCheckBox *box);

    SetlistModel m_model;
    QWidget *m_setlistWindow = nullptr;
    QList<QComboBox *> m_setlistMenus;
    QList<QCheckBox *> m_enableBoxes;
    // Set while the window shows the model, so nothing shown goes back.
    bool m_showing = false;
    std::unique_ptr<Ui_setlistForm> m_ui;
};
