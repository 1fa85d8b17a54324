#pragma once

#include "core/EngineServices.h"
#include "core/SystemNames.h"
#include "hosted/EditGate.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <array>

class DataCooker;
class KeyEngine;
class NavEngine;

// The hosted-mode engine of the ten keys and the nav pad, free of widgets:
// one KeyEngine per key and the NavEngine, each tied together inside. The
// application object creates it with the engine's clock and worker hosting
// and wires it to the rest (the library's recall, the mode, the display
// name, the sensor stream, the settings, the output formatter, the display
// sink, the keys' presses among themselves); the key and nav views take a
// reference to their part and show what it holds.
class HostedEngine : public QObject
{
    Q_OBJECT
public:
    explicit HostedEngine(const EngineServices &services, QObject *parent = nullptr);
    ~HostedEngine() override;

    KeyEngine &key(int keyIndex) const { return *m_keys.at(keyIndex); }
    NavEngine &nav() const { return *m_nav; }
    // The ten keys' cookers, in key order.
    QList<DataCooker *> keyCookers() const;

    // The mode ("hosted" or "standalone"), for keys 0 to 9, then the nav
    // pad: each takes the mode, then its rows the mode's menus, which the
    // engine takes from the system's vocabularies.
    void setMode(const QString &mode);
    // The port names every key row's and every nav row's port menus offer.
    void setRowPorts(const QStringList &keyPorts, const QStringList &navPorts);
    // The library's recall of a preset, in this order: the preset's display
    // name to every display manager; keys 0 to 9, then the nav pad, each
    // leaving the preset left (in hosted mode its rows stop, a trigger
    // pulse up ending, values in flight leaving and notes ending, and its
    // runtime state is saved); then keys 0 to 9 and the nav pad each taking
    // the incoming preset in (header, runtime state, rows and their init
    // values), each view showing its engine's as that engine finishes. In
    // the engines' mode and with their menus
    // (hosted, the hosted menus and the port names taken as the preset
    // holds them, until the window sets others). Each entry no field could
    // take is reported once per recall; the same preset recalled again (as
    // the recaller does when the port menus are refilled) reports only what
    // its last recall did not.
    void recallPreset(const QVariantMap &preset);
    // The preset's display name as edited: into every display manager, and
    // in hosted mode onto the device's display through the nav pad's. The
    // engine is the one writer of the name; a recall sets it too. Nothing
    // while the edit gate is closed.
    void setPresetDisplayName(const QString &displayName);
    // Whether the window's edits (rows, headers, the display name) play:
    // closed while the window has not followed a recall the engine made by
    // itself (PresetRecaller), as the edits are stored into the preset left.
    EditGate &editGate() { return m_editGate; }
    // The state stores learn the library's preset names; only the first
    // call counts.
    void initStateStores(const QList<QString> &presetNames);

    // Every row of every key and of the nav pad stops and ends its notes
    // (ModlineOwnerEngine::endSoundingNotes).
    void endSoundingNotes();
    // A device that is gone reports no release: every key and nav direction
    // is taken as let go.
    void releaseAll();
    // Before nothing could end them any more (the device gone, the window
    // closing): in hosted mode every key and nav direction is taken as let
    // go, so the releases reach the rows, then every row stops, a trigger
    // pulse still up ending at once, its values in flight leaving at once
    // and its notes ending.
    void letGoAndStopRows();

private:
    void takeDisplayName(const QString &displayName);

    // Children of the engine, so they go with it.
    std::array<KeyEngine *, trevasko::kKeyCount> m_keys{};
    NavEngine *m_nav = nullptr;
    EditGate m_editGate;
    // The preset ("preset_name") the last recall read, and what it reported.
    QString m_reportedPreset;
    QStringList m_reported;
};
