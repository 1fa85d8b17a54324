#pragma once

// A modline chain on the manual clock, wired to the real output formatter,
// with fixed message fields standing in for a row's settings, pushed as a
// row pushes them: with every change of the transform and before every
// value fed.

#include "core/EngineServices.h"
#include "core/TimerService.h"
#include "hosted/ModlineChain.h"
#include "hosted/MidiFormatOutput.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// What a row would push: one set of message fields for every destination,
// the display link and the table its menu shows.
struct FixedFields
{
    ModlineMessageFields fields{QStringLiteral("Trevasko Share"), 1, 7, 100,
                                QStringLiteral("Play")};
    bool linked = false;
    QString table;

    ModlineSettings settings(const ModlineTransformValues &transform) const
    {
        ModlineSettings settings;
        settings.transform = transform;
        settings.transform.table = table;
        settings.displayLinked = linked;
        for (int d = int(ModlineDestination::NoteSet);
             d <= int(ModlineDestination::PolyAftertouch); ++d)
            settings.setMessageFields(ModlineDestination(d), fields);
        return settings;
    }
};

// Packets as the formatter hands them on: "port: B0 07 40".
class PacketLog
{
public:
    explicit PacketLog(MidiFormatOutput &formatter)
    {
        QObject::connect(&formatter, &MidiFormatOutput::signalSendMidiPacketList, &formatter,
                         [this](const QString &port, const MIDIPacket &packet) {
                             QStringList bytes;
                             for (int i = 0; i < packet.length; ++i)
                                 bytes << QStringLiteral("%1")
                                              .arg(packet.data[i], 2, 16, QLatin1Char('0'))
                                              .toUpper();
                             packets << port + QStringLiteral(": ") + bytes.join(QLatin1Char(' '));
                         });
    }
    // Removes and returns what was sent so far.
    QStringList take() { return std::exchange(packets, {}); }

    QStringList packets;
};

inline ModlineTransformValues chainValues(const QString &table = QStringLiteral("Linear"),
                                          const QString &destination = QStringLiteral("CC"))
{
    ModlineTransformValues values;
    values.enabled = true;
    values.gain = 1.0f;
    values.table = table;
    values.max = 127;
    values.destination = destination;
    values.source = QStringLiteral("Pressure Live");
    return values;
}

struct ChainRig
{
    explicit ChainRig(int modlineIndex = 1,
                      const ModlineChain::Options &options = ModlineChain::Options::keyRow())
        : chain(2, modlineIndex, options, services)
    {
        push();
        connectModlineToFormatter(&chain, &formatter);
    }

    void push() { chain.setSettings(fields.settings(chain.transformValues())); }
    void set(const ModlineTransformValues &values)
    {
        chain.setTransformValues(values);
        push();
    }
    // The hosted refresh of a row whose menus show the values' table.
    void refresh(const ModlineTransformValues &values)
    {
        ModlineSettings settings = fields.settings(values);
        settings.transform.table = values.table;
        chain.refresh(settings);
    }
    void feed(int value)
    {
        push();
        chain.slotTransformSource(value, chain.modlineIndex(), chain.transformValues().source);
    }
    // The CC values sent since the last call.
    QList<int> ccValues()
    {
        QList<int> values;
        for (const QString &packet : log.take())
            values << packet.section(QLatin1Char(' '), -1).toInt(nullptr, 16);
        return values;
    }

    ManualTimerService time;
    EngineServices services{&time, &WorkerHosting::inlineHosting()};
    FixedFields fields;
    MidiFormatOutput formatter;
    PacketLog log{formatter};
    ModlineChain chain;
};
