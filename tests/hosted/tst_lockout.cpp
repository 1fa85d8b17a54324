/*
 * Tests the key lockout that decides which key presses are admitted. Each of ten key cookers keeps
 * a lockout list, and the rig's relay copies every press and release into all ten lists, so every
 * list should stay equal. The safety mode chooses the rule: 0 admits one key at a time, 1 refuses
 * keys next to a listed key, and 2 admits every key and registers none. Each test drives a
 * CookerRig with presses, releases and sensor sends, then checks the keys' state, the recorded
 * presses and releases, the lists and the logged warnings.
 */
#include "CookerRig.h"

#include <QTest>

class LockoutTest : public QObject
{
    Q_OBJECT

private slots:
    void initialModeAdmitsEveryKey()
    {
        CookerRig rig;
        // A fresh rig starts in mode 2, so both presses below are admitted.
        QCOMPARE(rig.key(0).keySafetyMode(), 2);
        rig.pressKey(0);
        rig.pressKey(1);
        QCOMPARE(rig.presses, (QList<int>{0, 1}));
    }

    void singleKeyModeAdmitsOneKeyAtATime()
    {
        CookerRig rig;
        rig.setKeySafetyMode(0);
        SourceRecorder<DataCooker> second(&rig.key(1));
        // A "Foot On" source on key 1 lets the recorder show that a refused press sends no source
        // value until the key is admitted.
        rig.key(1).slotSetSource("Foot On", 0);

        rig.pressKey(0);
        // Key 0's press shows up in key 5's list, which shows the relay shares entries across all
        // cookers.
        QCOMPARE(rig.key(5).lockoutList(), QList<int>{0});
        rig.pressKey(1);
        QVERIFY(!rig.key(1).isKeyDown());
        QVERIFY(!rig.key(1).isKeyAdmitted());
        QCOMPARE(second.values, QList<SourceValue>{});

        rig.releaseKey(0);
        QCOMPARE(rig.releases, QList<int>{0});
        QCOMPARE(rig.key(0).lockoutList(), QList<int>{});

        // A non-zero sensor value after key 0's release counts as key 1 still held, so it is
        // admitted now and "Foot On" sends 127.
        rig.send(DataCooker::sensorBaseCcFor(1), 100); // still held
        QVERIFY(rig.key(1).isKeyDown());
        QCOMPARE(rig.key(9).lockoutList(), QList<int>{1});
        QCOMPARE(second.valuesOf("Foot On"), QList<int>{127});
        QCOMPARE(rig.presses, (QList<int>{0, 1}));
        QVERIFY(rig.listsEqual());
    }

    void adjacentModeRefusesNeighbours()
    {
        CookerRig rig;
        rig.setKeySafetyMode(1);
        rig.pressKey(0);
        rig.pressKey(6); // diagonal neighbour
        QVERIFY(!rig.key(6).isKeyDown());
        rig.pressKey(2);
        QVERIFY(rig.key(2).isKeyDown());
        // Key 2 is not a neighbour of key 0, so both are listed in press order.
        QCOMPARE(rig.key(3).lockoutList(), (QList<int>{0, 2}));

        rig.pressKey(1); // neighbour of both
        QVERIFY(!rig.key(1).isKeyDown());
        rig.releaseKey(0);
        rig.send(DataCooker::sensorBaseCcFor(1), 100);
        // Key 2 still blocks key 1, so only the send after both releases admits it.
        QVERIFY(!rig.key(1).isKeyDown());
        rig.releaseKey(2);
        rig.send(DataCooker::sensorBaseCcFor(1), 100);
        QVERIFY(rig.key(1).isKeyDown());
        QCOMPARE(rig.key(0).lockoutList(), QList<int>{1});
        QVERIFY(rig.listsEqual());
    }

    void neighbourListsAreSymmetric()
    {
        for (int a = 0; a < 10; ++a) {
            // No key is its own neighbour, and every neighbour relation must hold both ways.
            QVERIFY(!DataCooker::adjacentKeysOf(a).contains(a));
            for (int b : DataCooker::adjacentKeysOf(a))
                QVERIFY2(DataCooker::adjacentKeysOf(b).contains(a),
                         qPrintable(QString("%1 %2").arg(a).arg(b)));
        }
        QCOMPARE(DataCooker::adjacentKeysOf(7), (QList<int>{1, 2, 3, 6, 8}));
    }

    void multipleKeyModeWarnsOnEveryRelease()
    {
        CookerRig rig;
        rig.setKeySafetyMode(2);
        rig.pressKey(0);
        rig.pressKey(1);
        QVERIFY(rig.key(0).isKeyDown() && rig.key(1).isKeyDown());
        LogCapture log;
        rig.releaseKey(0);
        // Mode 2 registered nothing, so each of the ten lists is asked to remove key 0 and warns
        // once.
        QCOMPARE(log.count("WARNING: trying to remove key from lockout list that is not present"),
                 10);
        QCOMPARE(rig.key(0).lockoutList(), QList<int>{});
    }

    void relayKeepsTenEqualListsWithEachKeyOnce()
    {
        CookerRig rig;
        rig.relay.slotLockoutKeyPressedReleased(4, true);
        rig.relay.slotLockoutKeyPressedReleased(7, true);
        // A second press of the same key adds no duplicate, and one release removes it.
        rig.relay.slotLockoutKeyPressedReleased(4, true);
        QCOMPARE(rig.key(9).lockoutList(), (QList<int>{4, 7}));
        rig.relay.slotLockoutKeyPressedReleased(4, false);
        QCOMPARE(rig.key(0).lockoutList(), QList<int>{7});
        QVERIFY(rig.listsEqual());
    }

    void aChangeOfSafetyModeKeepsTheKeysThatAreDown()
    {
        CookerRig rig;
        rig.setKeySafetyMode(0);
        rig.pressKey(0);
        rig.relay.slotLockoutKeyPressedReleased(4, true); // an entry without a key down
        // Setting the same mode again leaves the lists as they are, including key 4, which has no
        // key down.
        rig.setKeySafetyMode(0);                          // the same mode again keeps them
        QCOMPARE(rig.key(9).lockoutList(), (QList<int>{0, 4}));
        // Changing mode rebuilds the lists from the keys that are down, so key 4's entry goes and
        // key 0 stays.
        rig.setKeySafetyMode(1);
        QVERIFY(rig.listsEqual());
        QCOMPARE(rig.key(4).lockoutList(), QList<int>{0});
        rig.pressKey(1); // a neighbour of the held key
        QVERIFY(!rig.key(1).isKeyDown());
        LogCapture log;
        rig.releaseKey(0);
        QCOMPARE(log.warnings(), QStringList());
        QCOMPARE(rig.key(0).lockoutList(), QList<int>{});
    }

    void keysDownInMultipleKeyModeAreRegisteredByTheChange()
    {
        CookerRig rig; // multiple key mode registers nothing
        rig.pressKey(7);
        rig.pressKey(3);
        rig.setKeySafetyMode(0);
        QVERIFY(rig.listsEqual());
        // The keys held in mode 2 are registered in key order, not press order, so their later
        // releases find entries and log no warning.
        QCOMPARE(rig.key(0).lockoutList(), (QList<int>{3, 7}));
        rig.pressKey(5);
        QVERIFY(!rig.key(5).isKeyDown());
        LogCapture log;
        rig.releaseKey(3);
        rig.releaseKey(7);
        QCOMPARE(log.warnings(), QStringList());
        QCOMPARE(rig.key(0).lockoutList(), QList<int>{});
    }

    void connectionChangesClearTheLists()
    {
        for (bool connected : {true, false}) {
            CookerRig rig;
            rig.setKeySafetyMode(0);
            rig.pressKey(3); // its release never arrives
            // Any connection change, true or false, clears the lists, so key 3, whose release
            // never comes, no longer blocks key 5.
            rig.relay.slotConnected(connected);
            rig.pressKey(5);
            QVERIFY(rig.key(5).isKeyDown());
            QVERIFY(rig.listsEqual());
        }
    }

    void aHeldKeyCanAlwaysBeReleased()
    {
        CookerRig rig;
        rig.setKeySafetyMode(0);
        rig.pressKey(0);
        rig.relay.slotConnected(true); // key 0's entry goes, the key stays down
        rig.pressKey(1);               // registers: the list was empty
        QCOMPARE(rig.key(0).lockoutList(), QList<int>{1});
        // Key 0 has no entry any more, yet its release still goes through and leaves key 1's entry
        // in place.
        rig.releaseKey(0);
        QVERIFY(!rig.key(0).isKeyDown());
        QCOMPARE(rig.releases, QList<int>{0});
        QCOMPARE(rig.key(0).lockoutList(), QList<int>{1});
    }

    void routerDeliversInWiringOrder()
    {
        CookerRig rig;
        // Controller 86 reaches every cooker; watch them answer.
        QList<QString> answered;
        for (int i = 0; i < 10; ++i) {
            rig.key(i).slotSetSource("Pedal", 0);
            connect(
                &rig.key(i), &DataCooker::signalTransformSource, &rig.relay,
                [&answered, i](int, int, const QString &) { answered.append(QString::number(i)); });
        }
        rig.nav->slotSetSource("Pedal", 0);
        connect(rig.nav.get(), &NavDataCooker::signalTransformSource, &rig.relay,
                [&answered](int, int, const QString &) { answered.append("nav"); });
        LogCapture log;
        // Controller 86 goes to every cooker, and the lambdas record the order: keys 0 to 9, then
        // the nav cooker.
        rig.send(86, 100);
        QCOMPARE(answered,
                 (QList<QString>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "nav"}));
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(LockoutTest)
#include "tst_lockout.moc"
