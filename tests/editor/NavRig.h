#pragma once

// The nav pad against a real preset library, wired as the main window wires
// it: the library's recall and the mode to the pad's engine (which recalls
// rows 1 to 6), never through the view; every store and dirty check to the
// library; the delete button to the rows; the
// rows' MIDI requests to the real output formatter; the display manager's
// packets to a log of the texts the device would show. On the manual clock.

#include "../hosted/ChainRig.h"
#include "EngineStores.h"
#include "RowModes.h"

#include "../presets/LibraryFixture.h"
#include "core/MenuVocabularies.h"
#include "editor/NavKey.h"
#include "editor/NavModline.h"

#include <QStringList>

#include <array>

inline QString navEntry(int row, const char *field)
{
    return QStringLiteral("nav_modline%1_%2").arg(row).arg(QLatin1String(field));
}

// The mode's factory preset under another name, with changes.
inline QVariantMap navPreset(const QString &name,
                             const QVariantMap &changes = {},
                             const QString &mode = QStringLiteral("hosted"))
{
    return merged(factoryPreset(mode, name), changes);
}

// The four characters of a display update, as the device shows them.
inline QString displayText(const QList<MIDIPacket> &packets)
{
    QString text;
    for (const MIDIPacket &packet : packets)
        text += QChar(packet.data[2]);
    return text;
}

class NavRig
{
public:
    explicit NavRig(const QList<QVariantMap> &presets,
                    const QString &mode = QStringLiteral("hosted"))
        : library(mode, libraryOf(presets))
    {
        PresetInterface *lib = &library.library;
        QObject::connect(lib, &PresetInterface::signalRecallPreset, &engine,
                         &NavEngine::recallPreset);
        connectStores(nav.front(), lib);
        for (int m = 0; m < trevasko::kModlineCount; ++m) {
            NavModline *row = nav.modline(m);
            QObject::connect(&nav, &NavKey::signalDeleteModline, row,
                             &ModlineRow::slotDeleteModline);
            connectModlineToFormatter(&row->chain(), &formatter);
        }
        QObject::connect(&nav.engine().alphaNumManager(), &AlphaNumManager::signalSendDisplayVals,
                         &formatter, [this](const QString &, const QList<MIDIPacket> &packets) {
                             shown << displayText(packets);
                         });
        nav.slotConnectElements();
        applyMode(mode);
        // The device streams the pad's values at rest before anyone presses.
        nav.engine().navCooker().slotUpdateVals(NavDataCooker::kSensorBaseCc + NavDataCooker::North,
                                                0);
        recall(0);
    }

    // The library's recall of preset n, once.
    void recall(int n) { library.library.slotRecallPreset(n); }

    // The main window's mode switch, then its device menu refill.
    void applyMode(const QString &mode)
    {
        const bool hosted = mode == QLatin1String("hosted");
        applyOwnerMode(engine, mode, RowKind::Nav);
        refillPorts(hosted ? hostedPorts : standalonePorts);
    }

    void refillPorts(const QMap<QString, MIDIEndpointRef> &ports)
    {
        nav.engine().setRowPorts(ports.keys());
    }

    QVariant working(const QString &entry) const
    {
        return library.working(library.library.currentPreset).value(entry);
    }

    // Removes and returns the texts shown so far.
    QStringList takeShown() { return std::exchange(shown, {}); }

    // A press and release of a nav pad direction, as the sensor parser
    // delivers them.
    void tap(NavDataCooker::Direction direction)
    {
        nav.engine().navCooker().slotUpdateVals(NavDataCooker::kSensorBaseCc + direction, 100);
        nav.engine().navCooker().slotUpdateVals(NavDataCooker::kSensorBaseCc + direction, 0);
    }

    const QMap<QString, MIDIEndpointRef> hostedPorts{{QStringLiteral("Trevasko Share"), 0},
                                                     {QStringLiteral("Trevasko Expander"), 2}};
    const QMap<QString, MIDIEndpointRef> standalonePorts{{QStringLiteral("TRCOM PORT 1"), 0},
                                                         {QStringLiteral("Trevasko Expander"), 0}};

    ManualTimerService time;
    EngineServices services{&time, &WorkerHosting::inlineHosting()};
    LibraryFixture library;
    MidiFormatOutput formatter;
    PacketLog log{formatter};
    NavEngine engine{services};
    NavKey nav{engine, services};
    QStringList shown;
};
