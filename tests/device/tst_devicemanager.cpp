/*
 * Tests of the device manager against a simulated device in the in-process MIDI world. They cover
 * the destination and source menus as endpoints come and go, the connection signal, keeping one
 * virtual share source in hosted mode, recognising the firmware reply once per query, sensor
 * control changes in hosted mode only, routing hosted packets by port name, naming the source of
 * incoming packets, and a row's port following its endpoint. Link wires the manager to a hosted
 * output and records every menu it emits. settle waits for deliveries, runs events and lets a
 * little real time pass, so work on other threads lands before the checks.
 */
#include "core/EngineServices.h"
#include "core/TimerService.h"
#include "device/HostedOutput.h"
#include "device/MidiDeviceManager.h"
#include "device/MidiParse.h"
#include "device/SysExComposer.h"
#include "hosted/ModlineChain.h"

#include "SimulatedDevice.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A 91-byte message with the reply marker at index 2; the composer parses
// the rest, the manager only recognises it.
QByteArray firmwareReply(int length = 91, int markerAt = 2)
{
    // The message is zero-filled, with F0 and F7 at its ends and the four marker bytes written
    // from markerAt. The data rows change the length or the marker's index to show that only the
    // default shape is passed on.
    QByteArray reply(length, 0x00);
    reply[0] = char(0xF0);
    reply.replace(markerAt, 4, QByteArray::fromHex("1B487A01"));
    reply[length - 1] = char(0xF7);
    return reply;
}

struct Link
{
    InProcessMidiServices services;
    ManualTimerService time; // the command queue stays quiet unless a test advances it
    MidiDeviceManager manager{services, EngineServices::singleThreaded(time)};
    HostedOutput output{services};
    SimulatedDevice device{services};
    // Every menu the manager emits, in order, so a test can check that one was emitted at all.
    QList<DeviceMenuMap> destinationMenus;
    QList<DeviceMenuMap> sourceMenus;

    Link()
    {
        connectHostedOutput(manager, output);
        QObject::connect(&manager, &MidiDeviceManager::hosted_signalPopulateDeviceMenus,
                         [this](const DeviceMenuMap &m) { destinationMenus.append(m); });
        QObject::connect(&manager, &MidiDeviceManager::hosted_signalMidiInputSourceMenus,
                         [this](const DeviceMenuMap &m) { sourceMenus.append(m); });
    }
    ~Link() { device.unplug(); }
    // Lets notifications and deliveries settle.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            services.waitForDeliveries();
            QCoreApplication::processEvents();
            // Unlike processEvents alone, qWait also gives a short stretch of real time for work
            // done on delivery threads.
            QTest::qWait(5);
        }
    }
};

} // namespace

class DeviceManagerTest : public QObject
{
    Q_OBJECT

private slots:
    // Registered once for the whole run, so MIDI types can travel through queued connections.
    void initTestCase() { registerMidiMetaTypes(); }

    void plugAndUnplugRebuildTheMenusAndReportTheConnection()
    {
        Link link;
        QSignalSpy connected(&link.manager, &MidiDeviceManager::signalConnected);
        link.manager.slotSetMode("hosted");
        link.settle();
        // Our own virtual source notifies; the menus hold only what is ours.
        QVERIFY(!link.destinationMenus.isEmpty());
        QCOMPARE(link.manager.destinationMap(), (DeviceMenuMap{{"Trevasko Share", 0}}));
        // The share source is the manager's own, so the source menu stays empty.
        QCOMPARE(link.manager.inputSourceMap(), DeviceMenuMap{});

        const MIDIEndpointRef synthIn = link.services.addExternalSource("Synth Out");
        const MIDIEndpointRef synth = link.services.addExternalDestination("Synth", {});
        // The lower-case name stays an ordinary destination under its own name. The device's port
        // 1 becomes deviceDestination and is left out of the menu, while its port 2 is listed as
        // "Trevasko Expander".
        const MIDIEndpointRef lower = link.services.addExternalDestination("trcom port 1", {});
        link.device.plug();
        link.settle();
        // Plugging the device in sends it exactly one query.
        QCOMPARE(link.device.queries().size(), 1);
        QCOMPARE(link.manager.deviceDestination(), link.device.destinationRef(1));
        QCOMPARE(link.manager.destinationMap(),
                 (DeviceMenuMap{{"Trevasko Share", 0},
                                {"Synth", synth},
                                {"trcom port 1", lower},
                                {"Trevasko Expander", link.device.destinationRef(2)}}));
        QCOMPARE(link.manager.inputSourceMap(),
                 (DeviceMenuMap{{"Synth Out", synthIn},
                                {"Trevasko Expander", link.device.sourceRef(2)}}));
        // Plugging in does not emit signalConnected; unplugging below emits it once, with false.
        QCOMPARE(connected.size(), 0);

        // A second expander destination: the later one wins.
        const MIDIEndpointRef second = link.services.addExternalDestination("TRCOM Port 2 (b)", {});
        link.settle();
        // The expander entry now holds the newly added endpoint instead of the device's port 2.
        QCOMPARE(link.manager.destinationMap().value("Trevasko Expander"), second);

        link.device.unplug();
        link.settle();
        QCOMPARE(connected.size(), 1);
        QCOMPARE(connected.at(0).at(0).toBool(), false);
        // Unplugging resets deviceDestination to 0 and removes the expander from the source menu.
        QCOMPARE(link.manager.deviceDestination(), MIDIEndpointRef(0));
        QVERIFY(!link.manager.inputSourceMap().contains("Trevasko Expander"));

        link.device.plug();
        link.settle();
        // Plugging in again sends a second query.
        QCOMPARE(link.device.queries().size(), 2);
        QCOMPARE(link.manager.inputSourceMap().value("Trevasko Expander"),
                 link.device.sourceRef(2));
    }

    void withoutADeviceConnectingReportsNotConnected()
    {
        Link link;
        QSignalSpy connected(&link.manager, &MidiDeviceManager::signalConnected);
        // With no device, connectSource returns false and still emits signalConnected once.
        QVERIFY(!link.manager.connectSource());
        QCOMPARE(connected.size(), 1);
        QCOMPARE(link.manager.destinationMap(), DeviceMenuMap{}); // nothing built yet
        link.manager.slotSetMode("standalone");
        link.settle();
        // Standalone has no virtual source, yet the menu offers it.
        QCOMPARE(link.manager.shareSource(), MIDIEndpointRef(0));
        QCOMPARE(link.manager.destinationMap(), (DeviceMenuMap{{"Trevasko Share", 0}}));
    }

    void applyingHostedTwiceKeepsOneVirtualSource()
    {
        Link link;
        link.manager.slotSetMode("hosted");
        link.manager.slotSetMode("hosted");
        link.settle();
        int shares = 0;
        // Counts the sources named like the share, showing that the second hosted call did not
        // create another one.
        for (int i = 0; i < link.services.numberOfSources(); ++i)
            shares += link.services.displayName(link.services.source(i)) == "Trevasko Share";
        QCOMPARE(shares, 1);
        link.manager.slotSetMode("standalone");
        link.settle();
        QCOMPARE(link.manager.shareSource(), MIDIEndpointRef(0));
        QCOMPARE(link.manager.externalInPort(), MIDIPortRef(0));
        // Standalone disposes of the share source and the external input port, which leaves the
        // world with no sources at all.
        QCOMPARE(link.services.numberOfSources(), 0);
    }

    void theReplyIsRecognisedOncePerQuery_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QList<int>>("split");
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("passedOn");
        QTest::newRow("reply") << firmwareReply() << QList<int>{} << 1 << 1;
        // The split sizes 30 and 30 send the 91-byte reply in three pieces of 30, 30 and 31 bytes.
        QTest::newRow("split in three") << firmwareReply() << QList<int>{30, 30} << 1 << 1;
        // Two copies answer one query, but only one is passed on.
        QTest::newRow("duplicated") << firmwareReply() << QList<int>{} << 2 << 1;
        QTest::newRow("90 bytes") << firmwareReply(90) << QList<int>{} << 1 << 0;
        QTest::newRow("92 bytes") << firmwareReply(92) << QList<int>{} << 1 << 0;
        QTest::newRow("marker at 3") << firmwareReply(91, 3) << QList<int>{} << 1 << 0;
        // Correct length and framing, but zeros where the marker should be.
        QTest::newRow("no marker")
            << QByteArray(91, 0x00).replace(0, 1, "\xF0").replace(90, 1, "\xF7") << QList<int>{}
            << 1 << 0;
    }
    void theReplyIsRecognisedOncePerQuery()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QList<int>, split);
        QFETCH(int, copies);
        QFETCH(int, passedOn);

        Link link;
        QSignalSpy replies(&link.manager, &MidiDeviceManager::signalProcessFwQueryReply);
        link.device.setQueryReply(reply);
        link.device.setReplySplit(split);
        link.device.setReplyCopies(copies);
        link.device.plug();
        link.settle();
        QCOMPARE(link.device.queries().size(), 1);
        // repliesSent counts the copies the device actually sent, including those the manager
        // ignores.
        QCOMPARE(link.device.repliesSent(), copies);
        QCOMPARE(replies.size(), passedOn);
        if (passedOn)
            QCOMPARE(replies.at(0).at(0).toByteArray(), reply);

        // A new query lets one more reply through.
        link.device.setReplyCopies(1);
        QVERIFY(link.manager.connectSource());
        link.settle();
        QCOMPARE(replies.size(), 2 * passedOn);
    }

    // Plugged in while the program was busy (the start-up read): the device
    // is listened to and asked before its arrival is delivered, and that
    // late arrival asks nothing more. Plugged in again, it is asked again.
    void aDeviceAskedBeforeItsArrivalIsHeardIsAskedOnce()
    {
        Link link;
        // While listening is held, the plug notification waits. connectSource asks the device
        // directly, and the held arrival that settle then delivers sends no second query.
        link.manager.holdListening();
        link.device.plug();
        QVERIFY(link.manager.connectSource());
        link.settle();
        QCOMPARE(link.device.queries().size(), 1);

        link.device.unplug();
        link.settle();
        link.device.plug();
        link.settle();
        // A real unplug and plug afterwards queries again, which makes 2.
        QCOMPARE(link.device.queries().size(), 2);
    }

    void theReplyReachesTheComposerOnItsThread()
    {
        Link link;
        SysExComposer composer;
        QObject::connect(&link.manager, &MidiDeviceManager::signalProcessFwQueryReply, &composer,
                         &SysExComposer::slotGetConnectedVersion);
        QSignalSpy versions(&composer, &SysExComposer::signalSendBuildNums);
        link.device.setQueryReply(firmwareReply());
        link.device.plug();
        // Every reply passed on is reported, parsed or not.
        QTRY_COMPARE(versions.size(), 1);
        // The zero-filled reply is reported with the value 0.
        QCOMPARE(versions.at(0).at(0).toInt(), 0);
    }

    void sensorUpdatesFlowInHostedModeOnly()
    {
        Link link;
        MidiParse parser;
        // The parser runs directly from the manager's emission. Its sensor signal reaches the
        // lambda queued, so the update is appended only when settle processes events.
        QObject::connect(&link.manager, &MidiDeviceManager::hosted_signalParsePacket, &parser,
                         &MidiParse::slotParsePacket, Qt::DirectConnection);
        QList<QPair<int, int>> updates;
        QObject::connect(
            &parser, &MidiParse::signalUpdateSensor, &parser,
            [&](int cc, int value) {
                updates.append({cc, value});
            },
            Qt::QueuedConnection);
        QSignalSpy replies(&link.manager, &MidiDeviceManager::signalProcessFwQueryReply);
        link.device.setQueryReply(firmwareReply());

        link.manager.slotSetMode("standalone");
        link.device.plug();
        link.settle();
        link.device.sendControlChange(44, 100);
        link.settle();
        // In standalone mode the device's control change 44 produces no sensor update.
        QVERIFY(updates.isEmpty());
        QCOMPARE(replies.size(), 1); // replies are recognised in both modes

        link.manager.slotSetMode("hosted");
        link.device.sendControlChange(44, 100);
        link.device.sendBytes(QByteArray::fromHex("903C7F")); // not a sensor
        link.device.sendControlChange(86, 3);
        link.device.sendControlChange(80, 7, 2); // the expander port is not the device's stream
        link.settle();
        // Only the port-1 control changes count. The note-on and the control change on port 2 are
        // dropped.
        QCOMPARE(updates, (QList<QPair<int, int>>{{44, 100}, {86, 3}}));
    }

    void hostedPacketsAreRoutedByPortName()
    {
        Link link;
        QList<QPair<QString, QByteArray>> heard; // what our own input port hears
        QObject::connect(
            &link.manager, &MidiDeviceManager::hosted_signalParseMidiInputPacket, &link.manager,
            [&](const MIDIPacket *p, const QString &name) {
                heard.append(
                    {name, QByteArray(reinterpret_cast<const char *>(p->data.data()), p->length)});
            },
            Qt::DirectConnection);
        QList<QByteArray> synthGot;
        // The Synth callback runs on a delivery thread, so the list is guarded while it is read at
        // the end.
        QMutex synthMutex;
        link.services.addExternalDestination("Synth", [&](const MIDIPacket &p) {
            QMutexLocker lock(&synthMutex);
            synthGot.append(QByteArray(reinterpret_cast<const char *>(p.data.data()), p.length));
        });
        link.manager.slotSetMode("hosted");
        link.device.plug();
        link.settle();
        // Drops the start-up query traffic, so the port checks count only the packets sent below.
        link.device.clearRecords();

        const MIDIPacket cc = MIDIPacket::fromBytes({0xB0, 0x07, 0x64});
        // A packet to the share's name comes back through the manager's own input port and is
        // heard under that name.
        link.output.hosted_slotSendPacket("Trevasko Share", cc);
        link.output.hosted_slotSendPacket("trevasko share", cc); // no such destination
        // This all-capitals name still reaches the device's port 1, while the lower-case share
        // name above reaches nothing.
        link.output.hosted_slotSendPacket("TRCOM PORT 1", MIDIPacket::fromBytes({0xB0, 50, 65}));
        // The expander's name leads to the device's port 2.
        link.output.hosted_slotSendPacket("Trevasko Expander",
                                           MIDIPacket::fromBytes({0x90, 60, 1}));
        link.output.hosted_slotSendPacket("Synth", MIDIPacket::fromBytes({0xC0, 5}));
        link.output.hosted_slotSendPacket("Nowhere", cc);
        // The formatter's packets take the same road.
        link.output.formatter()->slotCC("TRCOM Port 1", 1, 51, 66);
        link.settle();

        QCOMPARE(heard, (QList<QPair<QString, QByteArray>>{
                            {"Trevasko Share", QByteArray::fromHex("B00764")}}));
        QCOMPARE(link.device.controlChanges(1), (QList<QPair<int, int>>{{50, 65}, {51, 66}}));
        // The three device messages are the port-1 control change, the expander note on port 2,
        // and the formatter's control change.
        QCOMPARE(link.device.channelMessages().size(), 3);
        QCOMPARE(link.device.channelMessages().at(1).port, 2);
        QMutexLocker lock(&synthMutex);
        // Synth got only its program change; the unknown name "Nowhere" went nowhere.
        QCOMPARE(synthGot, QList<QByteArray>{QByteArray::fromHex("C005")});
    }

    void externalPacketsCarryTheirOwnSourcesName()
    {
        Link link;
        QList<QPair<QString, QByteArray>> heard;
        QMutex mutex;
        QObject::connect(
            &link.manager, &MidiDeviceManager::hosted_signalParseMidiInputPacket, &link.manager,
            [&](const MIDIPacket *p, const QString &name) {
                QMutexLocker lock(&mutex);
                heard.append(
                    {name, QByteArray(reinterpret_cast<const char *>(p->data.data()), p->length)});
            },
            Qt::DirectConnection);
        // Early is added ahead of Pads, so removing it shifts the index of Pads.
        const MIDIEndpointRef early = link.services.addExternalSource("Early");
        const MIDIEndpointRef a = link.services.addExternalSource("Pads");
        link.manager.slotSetMode("hosted");
        link.device.plug();
        link.settle();
        // Re-enumeration: a source before "Pads" leaves, another one comes,
        // so the indexes shift under the connections.
        link.services.removeExternalEndpoint(early);
        link.settle();
        const MIDIEndpointRef b = link.services.addExternalSource("Keys");
        link.settle();
        link.services.injectFromSource(a, QByteArray::fromHex("B00101"));
        link.services.injectFromSource(b, QByteArray::fromHex("903C40"));
        link.device.sendControlChange(10, 20, 2);
        link.device.sendControlChange(44, 1, 1); // the device's port 1 is not an input
        link.settle();
        QMutexLocker lock(&mutex);
        // Each packet keeps the name of the source it came from, even after the indexes have
        // shifted. The device's port 2 is heard as "TRCOM Port 2".
        QCOMPARE(heard, (QList<QPair<QString, QByteArray>>{
                            {"Pads", QByteArray::fromHex("B00101")},
                            {"Keys", QByteArray::fromHex("903C40")},
                            {"TRCOM Port 2", QByteArray::fromHex("B00A14")}}));
    }

    // Where a port text leads follows the ports as they go and come back,
    // for a packet sent by the text and for a row's packets, which carry
    // the port as the row resolved it (here a text without storage of its
    // own, as a library read from a file gives it).
    void aRowsPortFollowsItsEndpointAwayAndBack()
    {
        Link link;
        QMutex mutex;
        QList<QByteArray> firstSynth;
        QList<QByteArray> secondSynth;
        const auto recordInto = [&](QList<QByteArray> &got) {
            // Each call returns a callback bound to its own list, so the first and second Synth
            // endpoints record separately.
            return [&mutex, &got](const MIDIPacket &p) {
                QMutexLocker lock(&mutex);
                got.append(QByteArray(reinterpret_cast<const char *>(p.data.data()), p.length));
            };
        };
        link.manager.slotSetMode("hosted");
        link.device.plug();
        const MIDIEndpointRef synth =
            link.services.addExternalDestination("Synth", recordInto(firstSynth));
        link.settle();
        link.device.clearRecords();

        const QString synthPort = QString::fromLatin1("Synth");
        const QString devicePort = QString::fromLatin1("TRCOM Port 1");
        ModlineChain row(0, 0, ModlineChain::Options::keyRow(),
                         EngineServices::singleThreaded(link.time));
        ModlineSettings settings;
        settings.transform = {true, 1.0f, 0, QStringLiteral("Linear"), 0, 127, 0, 0,
                              QStringLiteral("CC"), QStringLiteral("Pressure Live")};
        // The control change goes to "Synth" on channel 1 as controller 3. The expected bytes show
        // the output value equals the input: 10 becomes B0 03 0A.
        settings.setMessageFields(ModlineDestination::CC,
                                  {QStringLiteral("Synth"), 1, 3, 0, QString()});
        row.refresh(settings);
        connectModlineToFormatter(&row, link.output.formatter());
        const auto sendToBoth = [&](int value) {
            link.output.hosted_slotSendPacket(synthPort,
                                               MIDIPacket::fromBytes({0xB0, 1, quint8(value)}));
            link.output.hosted_slotSendPacket(devicePort,
                                               MIDIPacket::fromBytes({0xB0, 2, quint8(value)}));
            // The row's packet reaches the formatter and is sent to the port as the row resolved
            // it.
            row.takeSource(value, ModlineSource::PressureLive);
            link.settle();
        };
        sendToBoth(10);
        link.services.removeExternalEndpoint(synth);
        link.device.unplug();
        link.settle();
        // With both endpoints gone, nothing carrying the value 20 (hex 14) arrives anywhere.
        sendToBoth(20); // neither is there
        // A new endpoint under the same name receives the value-30 packets (hex 1E), both the one
        // sent by text and the row's.
        link.services.addExternalDestination("Synth", recordInto(secondSynth));
        link.device.plug();
        link.settle();
        sendToBoth(30);

        QMutexLocker lock(&mutex);
        QCOMPARE(firstSynth,
                 (QList<QByteArray>{QByteArray::fromHex("B0010A"), QByteArray::fromHex("B0030A")}));
        QCOMPARE(secondSynth,
                 (QList<QByteArray>{QByteArray::fromHex("B0011E"), QByteArray::fromHex("B0031E")}));
        // The device's port 1 got controller 2 at 10 and at 30, but not at 20, when it was
        // unplugged.
        QCOMPARE(link.device.controlChanges(1), (QList<QPair<int, int>>{{2, 10}, {2, 30}}));
    }
};

QTEST_GUILESS_MAIN(DeviceManagerTest)
#include "tst_devicemanager.moc"
