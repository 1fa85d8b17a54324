#pragma once

#include "hosted/ModlineRowModel.h"

#include <QObject>
#include <QString>
#include <QVariant>

// The GUI thread's side of a row's model (ModlineRowModel), free of
// widgets: the last of what the model published (what the row chose, its
// menus, its mode), which the row's view reads and nothing else, and the
// way the view's edits reach the model, as calls on the model's thread:
// direct while both share a thread, queued and in order across threads.
// Each edit is stored into the preset here, on the view's thread, as it is
// given (signalStoreValue), before the model takes it in: the store does not
// depend on what the model makes of it, and the library holds it before
// anything acted on next can look, however busy the engine's thread is.
//
// Made on the view's thread, it asks the model to publish what it holds
// now; until that arrives it holds a fresh row's defaults. A change it is
// told of while edits the view made are still on their way to the model
// is shown once the model has taken them all in: what the model published
// before them would show the view its own edits undone. It reads no
// member of the model but those fixed when the model was made (its index
// and entry prefix) and the chain's published preview values.
class ModlineRowFront : public QObject
{
    Q_OBJECT
public:
    // model: outlives the front.
    explicit ModlineRowFront(ModlineRowModel &model, QObject *parent = nullptr);

    int keyIndex() const { return m_keyIndex; }
    int modlineIndex() const { return m_modlineIndex; }
    const QString &entryPrefix() const { return m_entryPrefix; }

    const ModlineRowModel::Shown &shown() const { return m_shown; }
    const ModlineRowModel::RowSettings &chosen() const { return m_shown.chosen; }
    const ModlineRowModel::RowMenus &menus() const { return m_shown.menus; }
    bool isHosted() const { return m_shown.hosted; }
    // The chosen settings against the menus, as the chain holds them.
    ModlineSettings shownSettings() const;

    // A view's edit of one field: stored (signalStoreValue), then handed
    // to the model (ModlineRowModel::takeEdit).
    void edit(const QString &field, const QVariant &value);
    // The model hands its chain what it holds again.
    void refresh();

    // What the previews read, on any thread, and the chain whose
    // signalPreviewMoved tells of a change (queued across threads).
    ModlinePreviewValues &previewValues() const { return m_previewValues; }
    const ModlineChain &previewNotifier() const { return m_model.chain(); }

    // The engine's model itself: to be called only on its thread (the
    // wiring, a test on one thread).
    ModlineRowModel &engineModel() const { return m_model; }

signals:
    // A recall or a menu refill changed what the row shows.
    void signalShownChanged();
    // The mode changed.
    void signalModeChanged();
    // One edited entry into the current preset: the entry's name, the
    // value, -1 for the current preset. The application object wires it to
    // the library's store and then to its dirty check.
    void signalStoreValue(const QString &name, const QVariant &value, int presetNum);

    // The calls into the model, connected to it: direct on one thread,
    // queued and in order across (what a call carries is copied by Qt's
    // own types).
    void signalEdit(const QString &field, const QVariant &value);
    void signalRefresh();
    void signalAskPublish();

private:
    void take(const ModlineRowModel::Shown &shown, ModlineRowModel::Change change);

    ModlineRowModel &m_model;
    const int m_keyIndex;
    const int m_modlineIndex;
    const QString m_entryPrefix;
    ModlinePreviewValues &m_previewValues;
    void tellDue();

    ModlineRowModel::Shown m_shown;
    bool m_taken = false;
    int m_editsInFlight = 0;
    bool m_shownDue = false;
    bool m_modeDue = false;
};
