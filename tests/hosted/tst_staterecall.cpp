/*
 * Checks the per-preset state store. Each value is filed under whichever preset name is current,
 * and only the first init takes effect. A preset is kept only while its state differs from the
 * starting one, and an unknown name reads back as defaults with the all-off LED packet list. The
 * last test joins the store to an LED manager through recallLeds, which saves the outgoing preset
 * before restoring the incoming one, and checks which LED packets each switch sends. hex turns
 * packet lists into readable strings, so a failed comparison shows its bytes.
 */
#include "hosted/LEDManager.h"
#include "hosted/StateRecall.h"

#include <QTest>

namespace {

// Each packet becomes one uppercase, space-separated hex string of its first length bytes, so two
// lists compare by bytes and a failure prints them.
QStringList hex(const QList<MIDIPacket> &packets)
{
    QStringList out;
    for (const MIDIPacket &packet : packets) {
        out.append(QByteArray(reinterpret_cast<const char *>(packet.data.data()), packet.length)
                       .toHex(' ')
                       .toUpper());
    }
    return out;
}

// The part of a key's recall that saves the outgoing preset's LEDs and
// restores the incoming one's, as the key does it.
void recallLeds(StateRecall &store, LEDManager &leds, QString &current, const QString &incoming)
{
    // Saving has to come before the name switch: the store files every slot call under the current
    // name, so switching first would write the outgoing LEDs into the incoming preset.
    store.setCurrentPresetName(current);
    for (int m = 0; m < trevasko::kModlineCount; ++m)
        store.slotStoreLedStates(m, leds.modlineLedState(m));
    store.slotStoreLedLastPacketList(leds.lastLedPackets());
    store.setCurrentPresetName(incoming);
    current = incoming;
    for (int m = 0; m < trevasko::kModlineCount; ++m)
        leds.setModlineLedState(m, store.ledState(incoming, m));
    // The stored packet list is what the LED manager sends on recall; for a name never stored it
    // is the init list, which turns every LED off.
    leds.slotStateRecallLedLastPacket(store.ledPacketState(incoming));
}

} // namespace

class StateRecallTest : public QObject
{
    Q_OBJECT

private slots:
    void ledOffListAddressesTheKey()
    {
        StateRecall store;
        // With no preset names and key 9, the init list holds six packets. The key number shows in
        // the first and fourth, and every timestamp is zero.
        store.slotInit({}, 9);
        QCOMPARE(
            hex(store.getInitMIDIPacketList()),
            QStringList({"B0 28 09", "B0 29 00", "B0 2A 00", "B0 28 09", "B0 29 01", "B0 2A 00"}));
        for (const MIDIPacket &packet : store.getInitMIDIPacketList())
            QCOMPARE(packet.timeStamp, quint64(0));
    }

    void onlyTheFirstInitCounts()
    {
        StateRecall store;
        QVERIFY(store.initPending());
        store.setCurrentPresetName("P");
        // This 5 is stored before init, under "P". The init that follows resets P to the starting
        // state, so it reads back as 0.
        store.slotStoreCounterState(5);
        store.slotInit({"P", "Q"}, 2);
        // A second init is ignored: the key number stays 2 and "R" gets no LED packets.
        store.slotInit({"R"}, 5);
        QVERIFY(!store.initPending());
        QCOMPARE(store.keyNumVal(), 2);
        for (const QString name : {"P", "Q"}) {
            QCOMPARE(store.counterState(name), 0);
            QCOMPARE(store.xIncState(name), 0);
            QCOMPARE(store.yIncState(name), 0);
            for (int m = 0; m < 6; ++m) {
                QVERIFY(!store.toggleState(name, m));
                QVERIFY(!store.ledState(name, m));
            }
            QCOMPARE(store.ledPacketState(name), store.getInitMIDIPacketList());
        }
        QVERIFY(!store.hasLedPacketState("R"));
        // The starting state is what a preset has when nothing is kept.
        QCOMPARE(store.keptPresets(), 0);
    }

    // Only a preset whose state differs from the start is kept, and it
    // comes back as it was stored, LED packets byte for byte.
    void onlyPresetsWithStateAreKept()
    {
        StateRecall store;
        store.slotInit({}, 3);
        store.setCurrentPresetName("P");
        // Each of these stores a value equal to the starting one, so nothing is kept yet.
        store.slotStoreCounterState(0);
        store.slotStoreIncDecState(0, 0);
        store.slotStoreToggleStates(2, false);
        store.slotStoreLedLastPacketList(store.getInitMIDIPacketList());
        QCOMPARE(store.keptPresets(), 0);

        store.slotStoreToggleStates(2, true);
        QCOMPARE(store.keptPresets(), 1);
        store.slotStoreToggleStates(2, false);
        QCOMPARE(store.keptPresets(), 0);

        const QList<MIDIPacket> lit =
            LEDManager::ledUpdate(3, 0, 1) + LEDManager::ledUpdate(3, 1, 4) +
            QList<MIDIPacket>{MIDIPacket(), MIDIPacket::fromBytes({0xf0, 0xf7})};
        store.slotStoreLedLastPacketList(lit);
        store.setCurrentPresetName("Q");
        store.slotStoreCounterState(-4);
        QCOMPARE(store.keptPresets(), 2);
        QVERIFY(store.hasLedPacketState("P"));
        QCOMPARE(hex(store.ledPacketState("P")), hex(lit));
        QCOMPARE(store.ledPacketState("P"), lit);
        QCOMPARE(store.counterState("Q"), -4);
        // Q has state but no LED list of its own, so reading its LEDs falls back to the init list.
        QVERIFY(!store.hasLedPacketState("Q"));
        QCOMPARE(store.ledPacketState("Q"), store.getInitMIDIPacketList());
    }

    void storesUnderTheCurrentName()
    {
        StateRecall store;
        store.setCurrentPresetName("P");
        store.slotStoreIncDecState(12, 34);
        store.slotStoreCounterState(7);
        store.slotStoreToggleStates(5, true);
        store.slotStoreInitModeState(0, true);
        store.slotStoreLedStates(3, true);
        store.slotStorePreviousKeyValueState(99);
        store.setCurrentPresetName("Q");
        store.slotStoreCounterState(8);
        store.slotStoreToggleStates(5, false);

        QCOMPARE(store.xIncState("P"), 12);
        QCOMPARE(store.yIncState("P"), 34);
        QCOMPARE(store.counterState("P"), 7);
        QCOMPARE(store.counterState("Q"), 8);
        QVERIFY(store.toggleState("P", 5));
        QVERIFY(!store.toggleState("Q", 5));
        // Only modline 5 was set for P; the other modlines keep their default of false.
        QVERIFY(!store.toggleState("P", 4));
        QVERIFY(store.initModeState("P", 0));
        QVERIFY(store.ledState("P", 3));
        QCOMPARE(store.prevKeyValueState("P"), 99);
        // Names are matched exactly.
        QCOMPARE(store.counterState("p"), 0);
    }

    void emptyNameIsAName()
    {
        StateRecall store;
        store.slotStoreCounterState(3);
        // Storing an empty list still counts as stored, so "" reads back empty rather than the
        // init list.
        store.slotStoreLedLastPacketList({});
        QCOMPARE(store.counterState(""), 3);
        QVERIFY(store.hasLedPacketState(""));
        QVERIFY(store.ledPacketState("").isEmpty());
    }

    void unknownNameGivesDefaultsAndAllLedsOff()
    {
        StateRecall store;
        store.slotInit({"P"}, 6);
        QCOMPARE(store.counterState("never"), 0);
        QCOMPARE(store.xIncState("never"), 0);
        QCOMPARE(store.yIncState("never"), 0);
        QCOMPARE(store.prevKeyValueState("never"), 0);
        for (int m = 0; m < 6; ++m) {
            QVERIFY(!store.toggleState("never", m));
            QVERIFY(!store.initModeState("never", m));
            QVERIFY(!store.ledState("never", m));
        }
        // An unknown name gets the all-off list built for the key given to init, here 6.
        QCOMPARE(hex(store.ledPacketState("never")),
                 hex(LEDManager::ledUpdate(6, 0, 0) + LEDManager::ledUpdate(6, 1, 0)));
    }

    void newPresetGetsTheStartingState()
    {
        StateRecall store;
        store.slotInit({}, 4);
        store.setCurrentPresetName("N");
        store.slotStoreCounterState(9);
        store.slotStoreLedLastPacketList(LEDManager::ledUpdate(4, 0, 1));
        // slotInitNewPreset drops what was stored under N, its LED list included.
        store.slotInitNewPreset("N");
        QCOMPARE(store.counterState("N"), 0);
        QCOMPARE(store.ledPacketState("N"), store.getInitMIDIPacketList());
    }

    void modlineOutsideZeroToFiveIsIgnored()
    {
        StateRecall store;
        QTest::ignoreMessage(QtWarningMsg, "WARNING: state store has no modline 6");
        // Modlines run from 0 to 5. Storing and reading 6 each log the warning, and the read gives
        // false.
        store.slotStoreToggleStates(6, true);
        QTest::ignoreMessage(QtWarningMsg, "WARNING: state store has no modline 6");
        QVERIFY(!store.toggleState("", 6));
    }

    void presetsComeBackWithTheLedsTheyWereLeftWith()
    {
        StateRecall store;
        LEDManager leds;
        leds.setLedKeyIndex(2);
        store.slotInit({"P", "Q"}, 2);
        QList<QStringList> sent;
        connect(&leds, &LEDManager::signalSendLEDControl,
                [&](const QString &, const QList<MIDIPacket> &list) { sent.append(hex(list)); });
        QString current;

        recallLeds(store, leds, current, "P");
        // P was never stored, so entering it sends the all-off init list.
        QCOMPARE(sent.last(), hex(store.getInitMIDIPacketList()));
        // In P: green on from row 0, then red blinking from row 1.
        leds.slotSetLedModes(0, "True", "None");
        leds.slotSetLedModes(1, "None", "Blink True");
        leds.slotReceiveModlineOutput(0, 100);
        leds.slotReceiveModlineOutput(1, 100);

        recallLeds(store, leds, current, "Q");
        QCOMPARE(sent.last(), hex(store.getInitMIDIPacketList()));
        QVERIFY(!leds.modlineLedState(0));

        // A preset the store never saw starts with every LED off.
        recallLeds(store, leds, current, "NEW");
        QCOMPARE(sent.last(), hex(store.getInitMIDIPacketList()));

        // Back in P both LEDs come back, not only the colour changed last.
        recallLeds(store, leds, current, "P");
        QCOMPARE(sent.last(), hex(LEDManager::ledUpdate(2, 0, 1) + LEDManager::ledUpdate(2, 1, 4)));
        QVERIFY(leds.modlineLedState(0));
        QVERIFY(leds.modlineLedState(1));
        // Edges are judged against the restored states.
        leds.slotReceiveModlineOutput(0, 50);
        // An output of 50 keeps row 0 on, the same as its restored state, so there is no edge and
        // nothing more is sent.
        QCOMPARE(sent.size(), 6);
        leds.slotReceiveModlineOutput(0, 0);
        // Dropping to 0 is an off edge, so only row 0's green goes out, turned off.
        QCOMPARE(sent.last(), hex(LEDManager::ledUpdate(2, 0, 0)));
    }
};

QTEST_GUILESS_MAIN(StateRecallTest)
#include "tst_staterecall.moc"
