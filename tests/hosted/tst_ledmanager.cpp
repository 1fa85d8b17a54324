/*
 * Checks how LEDManager turns modline outputs into LED control lists for one key. Each test sets a
 * green and a red mode per modline with slotSetLedModes, feeds outputs with
 * slotReceiveModlineOutput, and compares what SinkStandIn caught from signalSendLEDControl with
 * hex text built by update. Only changes between zero and non-zero output send anything; each
 * colour's update is three control packets, and the manager also keeps the latest update and the
 * last update of each colour for recall.
 */
#include "hosted/LEDManager.h"

#include <QTest>

namespace {

QStringList hex(const QList<MIDIPacket> &packets)
{
    // Renders each packet's first length bytes as upper-case hex separated by spaces, one string
    // per packet, so the bytes B0 28 03 become "B0 28 03".
    QStringList out;
    for (const MIDIPacket &packet : packets)
        out.append(QByteArray(reinterpret_cast<const char *>(packet.data.data()), packet.length)
                       .toHex(' ')
                       .toUpper());
    return out;
}

// What the display sink would receive: one entry per LED list.
struct SinkStandIn
{
    explicit SinkStandIn(LEDManager &manager)
    {
        // Records the port and the hex list of every signalSendLEDControl emission, so one entry
        // in lists stands for one sent list.
        QObject::connect(&manager, &LEDManager::signalSendLEDControl,
                         [this](const QString &port, const QList<MIDIPacket> &list) {
                             ports.append(port);
                             lists.append(hex(list));
                         });
    }
    QStringList ports;
    QList<QStringList> lists;
};

QStringList update(int key, int colour, int state)
{
    // Expected three packets of one update: control 0x28 carries the key as two hex digits (key 9
    // gives "09"), 0x29 the colour and 0x2A the state; colour 0 is green and 1 red in these tests,
    // each written as one digit after a 0.
    return {QString("B0 28 %1").arg(key, 2, 16, QChar('0')).toUpper(),
            QString("B0 29 0%1").arg(colour), QString("B0 2A 0%1").arg(state)};
}

} // namespace

class LedManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void greenTrueFollowsTheOutputEdges()
    {
        LEDManager manager;
        manager.setLedKeyIndex(3);
        SinkStandIn sink(manager);
        manager.slotSetLedModes(1, "True", "None");
        manager.slotReceiveModlineOutput(1, 90);
        // 90 is the rise and sends state 1; 64 and 127 stay non-zero and send nothing; 0 is the
        // fall and sends state 0.
        manager.slotReceiveModlineOutput(1, 64);
        manager.slotReceiveModlineOutput(1, 127);
        manager.slotReceiveModlineOutput(1, 0);
        QCOMPARE(sink.lists, QList<QStringList>({update(3, 0, 1), update(3, 0, 0)}));
        // Both lists go to the same port.
        QCOMPARE(sink.ports, QStringList(2, "TRCOM Port 1"));
        // currentLedPackets holds only the latest update.
        QCOMPARE(hex(manager.currentLedPackets()), update(3, 0, 0));
    }

    void eachModeGivesItsState_data()
    {
        // Per mode, the state code sent on the rise to non-zero and on the fall to zero; Off and
        // an empty mode text still send, both times with state 0.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("whenNonZero");
        QTest::addColumn<int>("whenZero");
        QTest::newRow("True") << "True" << 1 << 0;
        QTest::newRow("False") << "False" << 0 << 1;
        QTest::newRow("Flash True") << "Flash True" << 2 << 0;
        QTest::newRow("Flash False") << "Flash False" << 0 << 2;
        QTest::newRow("Flash Fast True") << "Flash Fast True" << 3 << 0;
        QTest::newRow("Flash Fast False") << "Flash Fast False" << 0 << 3;
        QTest::newRow("Blink True") << "Blink True" << 4 << 0;
        QTest::newRow("Blink False") << "Blink False" << 0 << 4;
        QTest::newRow("Off") << "Off" << 0 << 0;
        QTest::newRow("empty text") << "" << 0 << 0;
    }
    void eachModeGivesItsState()
    {
        QFETCH(QString, mode);
        QFETCH(int, whenNonZero);
        QFETCH(int, whenZero);
        LEDManager manager;
        manager.setLedKeyIndex(9);
        SinkStandIn sink(manager);
        // Green is None, so each edge sends only the red update, colour 1.
        manager.slotSetLedModes(5, "None", mode);
        manager.slotReceiveModlineOutput(5, 1);
        manager.slotReceiveModlineOutput(5, 0);
        QCOMPARE(sink.lists,
                 QList<QStringList>({update(9, 1, whenNonZero), update(9, 1, whenZero)}));
    }

    void bothColoursGoGreenFirst()
    {
        LEDManager manager;
        manager.setLedKeyIndex(0);
        SinkStandIn sink(manager);
        manager.slotSetLedModes(2, "Flash Fast False", "Blink True");
        manager.slotReceiveModlineOutput(2, 5);
        manager.slotReceiveModlineOutput(2, 0);
        // On each edge green goes before red, each as its own list: the rise gives green 0 (Flash
        // Fast False) then red 4 (Blink True), the fall gives green 3 then red 0.
        QCOMPARE(sink.lists, QList<QStringList>({update(0, 0, 0), update(0, 1, 4), update(0, 0, 3),
                                                 update(0, 1, 0)}));
    }

    void noEdgeOrNoneSendsNothing()
    {
        LEDManager manager;
        SinkStandIn sink(manager);
        manager.slotSetLedModes(0, "True", "True");
        manager.slotReceiveModlineOutput(0, 0); // already false, even as the first output
        manager.slotSetLedModes(1, "None", "Not None here");
        manager.slotReceiveModlineOutput(1, 50);
        // With green None and an unrecognised red mode text, neither edge sends.
        manager.slotReceiveModlineOutput(1, 0);
        // Modes start as "None".
        manager.slotReceiveModlineOutput(4, 50);
        QVERIFY(sink.lists.isEmpty());
        // Even with both modes None, the rise to 50 is still stored as the modline's state.
        QVERIFY(manager.modlineLedState(4));
        // A changed mode acts only at the next edge.
        manager.slotSetLedModes(4, "True", "None");
        QVERIFY(sink.lists.isEmpty());
        // The fall from that stored true state is an edge, sent with the new True mode.
        manager.slotReceiveModlineOutput(4, 0);
        QCOMPARE(sink.lists.size(), 1);
    }

    void modlinesKeepTheirOwnEdges()
    {
        LEDManager manager;
        SinkStandIn sink(manager);
        manager.slotSetLedModes(0, "True", "None");
        manager.slotSetLedModes(1, "True", "None");
        manager.slotReceiveModlineOutput(0, 10);
        manager.slotReceiveModlineOutput(1, 10);
        manager.slotReceiveModlineOutput(0, 20);
        // Modline 1's first non-zero output is its own edge though modline 0 is already on, while
        // modline 0 going from 10 to 20 is no edge, leaving two lists.
        QCOMPARE(sink.lists.size(), 2);
        manager.setModlineLedState(1, false);
        // Forcing modline 1's stored state to false makes 30 a rising edge again.
        manager.slotReceiveModlineOutput(1, 30);
        QCOMPARE(sink.lists.size(), 3);
    }

    void lastPacketsHoldTheLastUpdateOfEachColour()
    {
        LEDManager manager;
        manager.setLedKeyIndex(4);
        manager.slotSetLedModes(0, "True", "None");
        manager.slotSetLedModes(1, "None", "Blink True");
        manager.slotReceiveModlineOutput(0, 1); // green on
        manager.slotReceiveModlineOutput(1, 1); // red blinks
        manager.slotReceiveModlineOutput(0, 0); // green off
        // An update drops its colour's earlier entry and goes to the end: green on is gone,
        // leaving red's blink followed by green off.
        QCOMPARE(hex(manager.lastLedPackets()), update(4, 1, 4) + update(4, 0, 0));
        QCOMPARE(hex(manager.currentLedPackets()), update(4, 0, 0));
    }

    void recallResendsTheListItIsGiven_data()
    {
        QTest::addColumn<QList<MIDIPacket>>("list");
        QTest::newRow("empty") << QList<MIDIPacket>();
        // Rows cover an empty list, green and red off together, and a lone red update, each built
        // with ledUpdate.
        QTest::newRow("all off") << LEDManager::ledUpdate(7, 0, 0) + LEDManager::ledUpdate(7, 1, 0);
        QTest::newRow("one update") << LEDManager::ledUpdate(7, 1, 2);
    }
    void recallResendsTheListItIsGiven()
    {
        QFETCH(QList<MIDIPacket>, list);
        LEDManager manager;
        manager.setLedKeyIndex(7);
        SinkStandIn sink(manager);
        manager.slotStateRecallLedLastPacket(list);
        // The recalled list is sent unchanged as one list, even when empty, and becomes
        // lastLedPackets.
        QCOMPARE(sink.lists, QList<QStringList>({hex(list)}));
        QCOMPARE(manager.lastLedPackets(), list);
        // A later update replaces only its own colour in the recalled list.
        manager.slotSetLedModes(3, "True", "None");
        manager.slotReceiveModlineOutput(3, 9);
        QStringList expected = hex(list);
        // The green colour packet sits one after its key packet, so removing three entries from
        // there drops the green update; for "all off" that is entries 0 to 2, while the other rows
        // have no green update and get -1.
        const qsizetype green = expected.indexOf("B0 29 00");
        if (green > 0)
            expected.remove(green - 1, 3);
        // The new green update is appended after whatever remains.
        QCOMPARE(hex(manager.lastLedPackets()), expected + update(7, 0, 1));
    }

    void modlineOutsideZeroToFiveIsIgnored()
    {
        LEDManager manager;
        SinkStandIn sink(manager);
        // ignoreMessage expects each warning, so the test fails if it is not printed; neither
        // out-of-range call sends a list.
        QTest::ignoreMessage(QtWarningMsg, "WARNING: LED manager has no modline 6");
        manager.slotSetLedModes(6, "True", "True");
        QTest::ignoreMessage(QtWarningMsg, "WARNING: LED manager has no modline -1");
        manager.slotReceiveModlineOutput(-1, 5);
        QVERIFY(sink.lists.isEmpty());
    }
};

QTEST_GUILESS_MAIN(LedManagerTest)
#include "tst_ledmanager.moc"
