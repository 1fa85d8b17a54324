#pragma once

#include "hosted/ModlineOwnerEngine.h"
#include "hosted/ModlineRowFront.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <array>

// The GUI thread's side of a key's or the nav pad's engine
// (ModlineOwnerEngine), free of widgets: the last of what the engine
// published (the mode, the display settings, the counter limits, the nav
// pad's program change mode, the rows a recall enabled, whether a recall
// happened) and a front for each of its six rows (ModlineRowFront), which
// the owner's view reads and nothing else; and the way the view's edits
// and requests reach the engine, as calls on the engine's thread: direct
// while both share a thread, queued and in order across threads.
//
// A header edit is stored into the preset here, on the view's thread, as it
// is given (signalStoreValue), before the engine takes it in: the store
// does not depend on what the engine makes of the edit, and the library
// holds it, dirty, before anything acted on next (SAVE, a preset change,
// Quit's question) can look, however busy the engine's thread is.
//
// Made on the view's thread, it asks the engine to publish what it holds
// now; until that arrives it holds a fresh engine's defaults. A change it
// is told of while header edits the view made are still on their way to
// the engine is shown once the engine has taken them all in, as a row's
// front does.
class ModlineOwnerFront : public QObject
{
    Q_OBJECT
public:
    // engine: outlives the front.
    explicit ModlineOwnerFront(ModlineOwnerEngine &engine, QObject *parent = nullptr);

    int keyIndex() const { return m_keyIndex; }
    ModlineRowFront &row(int modlineIndex) const { return *m_rows.at(modlineIndex); }

    const ModlineOwnerEngine::Shown &shown() const { return m_shown; }
    bool isHosted() const { return m_shown.hosted; }
    QString mode() const;
    bool hasRecalled() const { return m_shown.recalled; }
    int rowsEnabled() const { return m_shown.rowsEnabled; }
    const ModlineOwnerEngine::DisplaySettings &displaySettings() const { return m_shown.display; }
    const KeyCounterLimits &counterLimits() const { return m_shown.counter; }
    bool isProgramChangeMode() const { return m_shown.programChangeMode; }

    // A view's edit of a header field: stored (signalStoreValue), then
    // handed to the engine (ModlineOwnerEngine::takeHeaderEdit).
    void editHeader(const QString &field, const QVariant &value);
    // The engine's display manager takes its display settings again.
    void reapplyDisplaySettings();

signals:
    // The engine's mode changed.
    void signalModeChanged();
    // A recall has been taken in, header and rows.
    void signalRecalled();
    // The engine took a header edit in (a view's, already shown there).
    void signalHeaderTaken();
    // One edited header entry into the current preset: the entry's name,
    // the value, -1 for the current preset. The application object wires
    // it to the library's store and then to its dirty check.
    void signalStoreValue(const QString &name, const QVariant &value, int presetNum);

    // The calls into the engine, connected to it: direct on one thread,
    // queued and in order across (what a call carries is copied by Qt's
    // own types).
    void signalEditHeader(const QString &field, const QVariant &value);
    void signalReapplyDisplaySettings();
    void signalAskPublish();

private:
    void take(const ModlineOwnerEngine::Shown &shown, ModlineOwnerEngine::Change change);

    const int m_keyIndex;
    std::array<ModlineRowFront *, trevasko::kModlineCount> m_rows{};
    void tellDue();

    ModlineOwnerEngine::Shown m_shown;
    bool m_taken = false;
    int m_editsInFlight = 0;
    bool m_modeDue = false;
    bool m_recallDue = false;
};
