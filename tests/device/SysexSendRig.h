#pragma once

// The device manager sending system-exclusive messages to a simulated device
// in the in-process MIDI world, on the manual clock, as the send tests build
// it: well-formed messages, and the manager's MIDI layer watched chunk by
// chunk.

#include "core/EngineServices.h"
#include "core/TimerService.h"
#include "device/MidiDeviceManager.h"

#include "ForwardingMidiServices.h"
#include "SimulatedDevice.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>

#include <functional>

// A well-formed system-exclusive message of the given length.
inline QByteArray image(int length, char fill = 0x22)
{
    QByteArray bytes(length, fill);
    bytes[0] = char(0xF0);
    bytes[length - 1] = char(0xF7);
    return bytes;
}

inline const unsigned char *data(const QByteArray &bytes)
{
    return reinterpret_cast<const unsigned char *>(bytes.constData());
}

// Passes everything through to the in-process world, and lets a test act
// each time the layer reports a chunk gone, right after the manager has
// heard of it: the layer reports every chunk of a send it is asked to.
class ChunkWatch final : public ForwardingMidiServices
{
public:
    using ForwardingMidiServices::ForwardingMidiServices;

    std::function<void()> afterEachChunk;

    bool sendSysex(MIDISysexSendRequest *request) override
    {
        request->progressProc = [this, own = request->progressProc](MIDISysexSendRequest *r) {
            if (own)
                own(r);
            if (afterEachChunk)
                afterEachChunk();
        };
        return ForwardingMidiServices::sendSysex(request);
    }
};

// The manager with the device plugged in and its start-up records cleared.
struct Sender
{
    InProcessMidiServices services;
    ChunkWatch chunks{services};
    ManualTimerService time;
    MidiDeviceManager manager{chunks, EngineServices::singleThreaded(time)};
    SimulatedDevice device{services};

    Sender()
    {
        device.plug();
        settle();
        device.clearRecords();
    }
    ~Sender() { device.unplug(); }

    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            services.waitForDeliveries();
            QCoreApplication::processEvents();
        }
    }
    bool send(const QString &id, const QByteArray &bytes)
    {
        return manager.slotSendSysEx(id, data(bytes), int(bytes.size()), "TRCOM Port 1");
    }
    QList<QByteArray> received()
    {
        settle();
        QList<QByteArray> out;
        for (const SimulatedDevice::Message &m : device.sysexMessages())
            out.append(m.bytes);
        return out;
    }
};
