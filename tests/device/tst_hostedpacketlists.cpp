// Hosted packets reach the MIDI layer one packet list per port per drain of
// the sensor hop, each in the order sent, while the display sink's pacing
// of the device's LED and display packets stays one packet per millisecond.

#include "core/EngineServices.h"
#include "core/TimerService.h"
#include "device/HostedOutput.h"
#include "device/HostedPacketLists.h"
#include "device/MidiDeviceManager.h"
#include "midi/InProcessMidiServices.h"
#include "hosted/DisplaySink.h"
#include "hosted/SensorHop.h"

#include "ForwardingMidiServices.h"
#include "SimulatedDevice.h"

#include <QEventLoop>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <array>
#include <vector>

namespace {

// Every call into the layer that sends, as the list it handed over; the
// in-process world does the rest.
class RecordingMidiServices final : public ForwardingMidiServices
{
public:
    struct Call
    {
        MIDIEndpointRef endpoint = 0;
        QStringList packets; // hex
    };

    using ForwardingMidiServices::ForwardingMidiServices;

    QList<Call> calls;

    bool send(MIDIPortRef port, MIDIEndpointRef destination, const MIDIPacketList &packets) override
    {
        record(destination, packets);
        return ForwardingMidiServices::send(port, destination, packets);
    }
    bool received(MIDIEndpointRef source, const MIDIPacketList &packets) override
    {
        record(source, packets);
        return ForwardingMidiServices::received(source, packets);
    }
    // The world is shut down by its own owner.
    void shutdown() override {}

    QList<Call> callsTo(MIDIEndpointRef endpoint) const
    {
        QList<Call> out;
        for (const Call &call : calls) {
            if (call.endpoint == endpoint)
                out.append(call);
        }
        return out;
    }

private:
    void record(MIDIEndpointRef endpoint, const MIDIPacketList &packets)
    {
        Call call{endpoint, {}};
        for (const MIDIPacket &p : packets)
            call.packets.append(
                QByteArray(reinterpret_cast<const char *>(p.data.data()), p.length).toHex());
        calls.append(call);
    }
};

// The device link in hosted mode with the device plugged, a synthesizer,
// and the sensor hop framing its drains as the main window wires it.
struct Rig
{
    InProcessMidiServices world;
    RecordingMidiServices services{world};
    ManualTimerService time;
    EngineServices engine = EngineServices::singleThreaded(time);
    MidiDeviceManager manager{services, engine};
    HostedOutput output{services};
    SimulatedDevice device{world};
    SensorHop hop{engine};
    MIDIEndpointRef synth = 0;

    Rig()
    {
        connectHostedOutput(manager, output);
        synth = world.addExternalDestination("Synth", {});
        manager.slotSetMode("hosted");
        device.plug();
        settle();
        device.clearRecords();
        services.calls.clear();
        QObject::connect(&hop, &SensorHop::signalDrainBegins, &output,
                         &HostedOutput::hosted_slotHoldPackets, Qt::DirectConnection);
        QObject::connect(&hop, &SensorHop::signalDrainEnds, &output,
                         &HostedOutput::hosted_slotReleasePackets, Qt::DirectConnection);
    }
    ~Rig() { device.unplug(); }

    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            world.waitForDeliveries();
            QCoreApplication::processEvents();
            QTest::qWait(5);
        }
    }

    MIDIEndpointRef port1() const { return manager.deviceDestination(); }
};

QStringList hexes(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *t : texts)
        out.append(QString::fromLatin1(t));
    return out;
}

} // namespace

class HostedPacketListsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerMidiMetaTypes(); }

    void aDrainHandsEachPortOneListInTheOrderSent()
    {
        Rig rig;
        MidiFormatOutput *out = rig.output.formatter();
        QObject context;
        QObject::connect(&rig.hop, &SensorHop::signalUpdateSensor, &context,
                         [&](int cc, int value) {
                             out->slotCC("Trevasko Share", 1, cc, value);
                             out->slotCC("TRCOM Port 1", 2, cc, value);
                             out->slotNoteSet("Synth", 1, cc, value);
                         });
        QList<QStringList> shareLists;
        QMutex mutex;
        const MIDIClientRef client = rig.world.clientCreate("Listener", {});
        const MIDIPortRef in = rig.world.inputPortCreate(
            client, "Listener In", [&](const MIDIPacketList &packets, quintptr) {
                QStringList list;
                for (const MIDIPacket &p : packets)
                    list.append(QByteArray(reinterpret_cast<const char *>(p.data.data()), p.length)
                                    .toHex());
                QMutexLocker lock(&mutex);
                shareLists.append(list);
            });
        QVERIFY(rig.world.portConnectSource(in, rig.manager.shareSource(), 0));
        // The drains below reach the listener too, on the delivery thread:
        // its port goes before the list and the lock it writes into.
        const auto disposeListener = qScopeGuard([&] { rig.world.portDispose(in); });

        for (int value = 1; value <= 3; ++value)
            rig.hop.slotQueueSensor(40 + value, value);
        QCoreApplication::sendPostedEvents(&rig.hop);
        QCOMPARE(rig.services.calls.size(), 3);
        QCOMPARE(rig.services.callsTo(rig.manager.shareSource()).value(0).packets,
                 hexes({"b02901", "b02a02", "b02b03"}));
        QCOMPARE(rig.services.callsTo(rig.port1()).value(0).packets,
                 hexes({"b12901", "b12a02", "b12b03"}));
        QCOMPARE(rig.services.callsTo(rig.synth).value(0).packets,
                 hexes({"902901", "902a02", "902b03"}));
        rig.settle();
        QCOMPARE(rig.device.channelMessages().size(), 3);
        {
            QMutexLocker lock(&mutex);
            QCOMPARE(shareLists, QList<QStringList>{hexes({"b02901", "b02a02", "b02b03"})});
        }

        // Outside a drain a packet leaves at once, a list of its own.
        rig.services.calls.clear();
        out->slotCC("TRCOM Port 1", 1, 7, 100);
        QCOMPARE(rig.services.calls.size(), 1);
        QCOMPARE(rig.services.calls.at(0).packets, hexes({"b00764"}));

        // A drain longer than a list holds sends full lists as it goes,
        // still in order.
        rig.services.calls.clear();
        const int count = HostedPacketLists::kMaxPacketsPerList + 5;
        for (int i = 0; i < count; ++i)
            rig.hop.slotQueueSensor(i % 128, i % 100);
        QCoreApplication::sendPostedEvents(&rig.hop);
        const QList<RecordingMidiServices::Call> lists = rig.services.callsTo(rig.synth);
        QCOMPARE(lists.size(), 2);
        QCOMPARE(lists.at(0).packets.size(), HostedPacketLists::kMaxPacketsPerList);
        const QStringList all = lists.at(0).packets + lists.at(1).packets;
        QCOMPARE(all.size(), count);
        for (int i = 0; i < count; ++i) {
            const QString expected = QByteArray::fromHex(i % 100 ? "90" : "80").toHex() +
                                     QByteArray(1, char(i % 128)).toHex() +
                                     QByteArray(1, char(i % 100)).toHex();
            QCOMPARE(all.at(i), expected);
        }
    }

    // The sink's packets leave at its own ticks, one per millisecond, each
    // its own list, behind what a drain sent before them.
    void theDisplaySinksPacingStaysAsItIs()
    {
        Rig rig;
        DisplaySink sink(rig.engine);
        QObject::connect(&sink, &DisplaySink::signalSendPacket, &rig.output,
                         &HostedOutput::hosted_slotSendPacket, Qt::DirectConnection);
        QObject context;
        QObject::connect(&rig.hop, &SensorHop::signalUpdateSensor, &context, [&](int cc, int) {
            // A key's LED update and a row of the same key to the device.
            sink.slotAddLEDPacket("TRCOM Port 1",
                                  {MIDIPacket::fromBytes({0xB0, 0x10, quint8(cc)}),
                                   MIDIPacket::fromBytes({0xB0, 0x11, 0x00}),
                                   MIDIPacket::fromBytes({0xB0, 0x12, 0x7F})});
            rig.output.formatter()->slotCC("TRCOM Port 1", 1, 20, cc);
        });
        rig.hop.slotQueueSensor(3, 0);
        rig.hop.slotQueueSensor(4, 0);
        QCoreApplication::sendPostedEvents(&rig.hop);
        // The rows' packets: one list at the drain's end.
        QCOMPARE(rig.services.calls.size(), 1);
        QCOMPARE(rig.services.calls.at(0).packets, hexes({"b01403", "b01404"}));
        for (int ms = 1; ms <= 8; ++ms) {
            const qsizetype before = rig.services.calls.size();
            rig.time.advance(1);
            QVERIFY(rig.services.calls.size() - before <= 1);
        }
        QStringList sent;
        for (qsizetype i = 1; i < rig.services.calls.size(); ++i) {
            QCOMPARE(rig.services.calls.at(i).endpoint, rig.port1());
            QCOMPARE(rig.services.calls.at(i).packets.size(), 1);
            sent += rig.services.calls.at(i).packets;
        }
        QCOMPARE(sent, hexes({"b01003", "b01100", "b0127f", "b01004", "b01100", "b0127f"}));
        rig.settle();
        QCOMPARE(rig.device.channelMessages().size(), 8);
        QCOMPARE(rig.device.controlChanges(1).first(), (QPair<int, int>{20, 3}));
    }

    // An event loop run inside a drain (a wait) holds nothing back: what
    // was held goes first, then each packet at once.
    void aWaitInsideADrainLetsHeldPacketsGo()
    {
        Rig rig;
        MidiFormatOutput *out = rig.output.formatter();
        rig.output.hosted_slotHoldPackets();
        out->slotCC("TRCOM Port 1", 1, 1, 1);
        QCOMPARE(rig.services.calls.size(), 0);
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            out->slotCC("TRCOM Port 1", 1, 2, 2);
            QCOMPARE(rig.services.calls.size(), 2);
            loop.quit();
        });
        loop.exec();
        out->slotCC("TRCOM Port 1", 1, 3, 3);
        rig.output.hosted_slotReleasePackets();
        QStringList sent;
        for (const auto &call : std::as_const(rig.services.calls))
            sent += call.packets;
        QCOMPARE(sent, hexes({"b00101", "b00202", "b00303"}));
        QCOMPARE(rig.services.calls.size(), 3);
    }

    // A layer that delivers on a thread of its own keeps a list for a
    // while, some longer than others: gathering the next lists never
    // writes into one it still holds, and each carries exactly its own
    // packets, of any length.
    void aListTheLayerStillHoldsKeepsItsPackets()
    {
        const auto packetOf = [](int stretch, int index) {
            // Empty, short and full packets, their bytes told apart by
            // stretch and place.
            const int length = std::array{3, 0, MIDIPacket::kMaxData, 1}[size_t(index % 4)];
            QByteArray bytes(length, Qt::Uninitialized);
            for (int i = 0; i < length; ++i)
                bytes[i] = char(stretch * 16 + index + i);
            return bytes;
        };
        std::vector<MIDIPacketList> heldByLayer;
        std::vector<QList<QByteArray>> handed;
        HostedPacketLists lists([&](const HostedPacketLists::Target &, const MIDIPacketList &p) {
            heldByLayer.push_back(p);
            QList<QByteArray> bytes;
            for (const MIDIPacket &packet : p)
                bytes.append(
                    QByteArray(reinterpret_cast<const char *>(packet.data.data()), packet.length));
            handed.push_back(bytes);
        });
        const HostedPacketLists::Target target{false, 7};
        for (int stretch = 0; stretch < 8; ++stretch) {
            lists.hold();
            for (int index = 0; index < 1 + stretch % 3; ++index) {
                const QByteArray bytes = packetOf(stretch, index);
                lists.add(target, MIDIPacket::fromBytes(
                                      reinterpret_cast<const quint8 *>(bytes.constData()),
                                      int(bytes.size())));
            }
            lists.release();
            // The layer lets every other list go at once.
            if (stretch % 2 == 0)
                heldByLayer.back() = {};
        }
        QCOMPARE(handed.size(), size_t(8));
        for (int stretch = 0; stretch < 8; ++stretch) {
            const QList<QByteArray> &bytes = handed[size_t(stretch)];
            QCOMPARE(bytes.size(), 1 + stretch % 3);
            for (int index = 0; index < bytes.size(); ++index)
                QCOMPARE(bytes.at(index), packetOf(stretch, index));
            if (stretch % 2 == 1) {
                const MIDIPacketList &kept = heldByLayer[size_t(stretch)];
                QCOMPARE(kept.size(), bytes.size());
                for (int index = 0; index < kept.size(); ++index)
                    QCOMPARE(QByteArray(reinterpret_cast<const char *>(kept.at(index).data.data()),
                                        kept.at(index).length),
                             bytes.at(index));
            }
        }
    }

    // The same against the in-process world's receive thread, which lets
    // each list go while the next stretch is gathered: every packet arrives
    // once, in order, with its own bytes. Under ThreadSanitizer this is
    // where a list taken back before the thread's reads of it are seen
    // would show.
    void listsReusedWhileTheReceiveThreadLetsThemGo()
    {
        InProcessMidiServices world;
        const MIDIClientRef client = world.clientCreate("Engine", {});
        const MIDIEndpointRef share = world.sourceCreate(client, "Share");
        QMutex mutex;
        QList<int> arrived; // each packet's number, from its bytes
        const MIDIPortRef in =
            world.inputPortCreate(client, "In", [&](const MIDIPacketList &packets, quintptr) {
                QMutexLocker lock(&mutex);
                for (const MIDIPacket &p : packets)
                    arrived.append(p.length == 3 ? p.data[1] << 7 | p.data[2] : -1);
            });
        QVERIFY(world.portConnectSource(in, share, 0));
        const auto disposeListener = qScopeGuard([&] { world.portDispose(in); });

        HostedPacketLists lists([&](const HostedPacketLists::Target &, const MIDIPacketList &p) {
            world.received(share, p);
        });
        const HostedPacketLists::Target target{true, share};
        constexpr int kPackets = 1 << 14;
        int next = 0;
        for (int stretch = 0; next < kPackets; ++stretch) {
            lists.hold();
            for (int i = 0; i < 1 + stretch % 5 && next < kPackets; ++i, ++next)
                lists.add(target,
                          MIDIPacket::fromBytes({0xB0, quint8(next >> 7), quint8(next & 0x7F)}));
            lists.release();
        }
        world.waitForDeliveries();
        QMutexLocker lock(&mutex);
        QCOMPARE(arrived.size(), kPackets);
        for (int i = 0; i < kPackets; ++i)
            QCOMPARE(arrived.at(i), i);
    }
};

QTEST_GUILESS_MAIN(HostedPacketListsTest)
#include "tst_hostedpacketlists.moc"
