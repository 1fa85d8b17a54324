/*
 * Tests the per-key cooker. Routing tests send controller numbers through the CookerRig's
 * SensorRouter and check which key goes down. Single-key tests call slotUpdateVals directly
 * through SingleCooker and read the emitted source values from its SourceRecorder, filtered by
 * modline and source name. They cover press and release thresholds, the X, Y and pressure values
 * cooked from four corner sensors, and the per-modline sources. The rig tests cover behaviour
 * across keys: key values shared by every cooker, the lockout refusing a second key, and pedal
 * values that reach a key's modlines whatever the lockout.
 */
#include "CookerRig.h"

#include "hosted/Pedal.h"

#include <QSignalSpy>
#include <QTest>

class DataCookerTest : public QObject
{
    Q_OBJECT

private slots:
    void sensorMapRoutesEachControllerToItsKeyOnly_data()
    {
        QTest::addColumn<int>("cc");
        QTest::addColumn<int>("owner"); // -1: no key cooker
        // Each key owns four controllers from its base: keys 0–4 start at 44 to 76 and keys 5–9 at
        // 40 to 72, in steps of 8. The first and last of each key are tested; 80 and 83 belong to
        // nav and 39 to no key.
        const int bases[10] = {44, 52, 60, 68, 76, 40, 48, 56, 64, 72};
        for (int key = 0; key < 10; ++key) {
            QTest::addRow("key %d first", key) << bases[key] << key;
            QTest::addRow("key %d last", key) << bases[key] + 3 << key;
        }
        QTest::newRow("nav west") << 80 << -1;
        QTest::newRow("nav south") << 83 << -1;
        QTest::newRow("below the keys") << 39 << -1;
    }
    void sensorMapRoutesEachControllerToItsKeyOnly()
    {
        QFETCH(int, cc);
        QFETCH(int, owner);
        CookerRig rig;
        rig.send(cc, 100);
        for (int key = 0; key < 10; ++key)
            QCOMPARE(rig.key(key).isKeyDown(), key == owner);
        QCOMPARE(rig.presses, owner < 0 ? QList<int>{} : QList<int>{owner});
    }

    // These rows expect a press strictly above 10 and a release strictly below 5; values between
    // them keep whatever state the key already has.
    void pressAndReleaseAtTheThresholds_data()
    {
        QTest::addColumn<QList<int>>("pressures");
        QTest::addColumn<QList<bool>>("down");
        QTest::newRow("equal to on does not press") << QList<int>{10} << QList<bool>{false};
        QTest::newRow("above on presses") << QList<int>{11} << QList<bool>{true};
        QTest::newRow("equal to off keeps it down") << QList<int>{11, 5} << QList<bool>{true, true};
        QTest::newRow("below off releases") << QList<int>{11, 4} << QList<bool>{true, false};
        QTest::newRow("between thresholds keeps up") << QList<int>{7} << QList<bool>{false};
    }
    void pressAndReleaseAtTheThresholds()
    {
        QFETCH(QList<int>, pressures);
        QFETCH(QList<bool>, down);
        SingleCooker key;
        QSignalSpy pressed(&key.cooker, &DataCooker::signalThisKeyPressed);
        QSignalSpy released(&key.cooker, &DataCooker::signalThisKeyOff);
        for (int i = 0; i < pressures.size(); ++i) {
            key.cooker.slotUpdateVals(44, pressures[i]);
            QCOMPARE(key.cooker.isKeyDown(), down[i]);
        }
        QCOMPARE(pressed.count(), down.contains(true) ? 1 : 0);
        // A release is expected only when the key went down and did not end down.
        QCOMPARE(released.count(), down.last() || !down.contains(true) ? 0 : 1);
        if (!pressed.isEmpty())
            QCOMPARE(pressed.first().first().toInt(), 0);
    }

    // The device that held the key is gone: the key is let go, even with an
    // off threshold no value falls below, its sources give their release
    // values and its increment stops; the next press is a press.
    void releaseAllLetsTheKeyGo()
    {
        SingleCooker key;
        key.setSources("Pressure Live", {0});
        key.setSources("Foot On", {1});
        key.setSources("X Increment", {2});
        key.cooker.slotSetOffThresh(0, 0);
        QSignalSpy pressed(&key.cooker, &DataCooker::signalThisKeyPressed);
        QSignalSpy released(&key.cooker, &DataCooker::signalThisKeyOff);
        key.sendKey(100, 0, 100, 0); // leaning, so the X increment runs
        QVERIFY(key.cooker.isIncrementClockRunning(DataCooker::Axis::X));
        key.recorder.values.clear();

        // The release values are 0 for Pressure Live and 0 for Foot On, as the recorder expects
        // below.
        key.cooker.releaseAll();
        QVERIFY(!key.cooker.isKeyDown());
        QCOMPARE(released.count(), 1);
        QCOMPARE(key.recorder.valuesFor(0, "Pressure Live"), QList<int>{0});
        QCOMPARE(key.recorder.valuesFor(1, "Foot On"), QList<int>{0});
        key.time.advance(1000);
        QVERIFY(!key.cooker.isIncrementClockRunning(DataCooker::Axis::X));
        // A key at rest has nothing to let go.
        key.recorder.values.clear();
        key.cooker.releaseAll();
        QVERIFY(key.recorder.values.isEmpty());
        QCOMPARE(released.count(), 1);

        key.press();
        QVERIFY(key.cooker.isKeyDown());
        QCOMPARE(pressed.count(), 2);
    }

    // X = (128 × right + left) / sum − 1, with sensors 1 and 3 on the right: (128 × 80 + 40) / 120
    // − 1 = 84.67, so 84. Y takes sensors 0 and 1 as top: (128 × 90 + 30) / 120 − 1 = 95.25, so
    // 95. Raw pressure is the largest sensor, 60.
    void cookedValuesFromCornerSensors()
    {
        SingleCooker key;
        key.sendKey(30, 60, 10, 20);
        QVERIFY(key.cooker.isKeyDown());
        QCOMPARE(key.cooker.xLive(), 84);
        QCOMPARE(key.cooker.yLive(), 95);
        QCOMPARE(key.cooker.pressureRaw(), 60);

        key.sendKey(40, 40, 40, 40);
        QCOMPARE(key.cooker.xLive(), 63);
        QCOMPARE(key.cooker.yLive(), 63);
        key.sendKey(0, 50, 0, 50); // all weight right
        QCOMPARE(key.cooker.xLive(), 127);
        key.sendKey(50, 0, 50, 0);
        QCOMPARE(key.cooker.xLive(), 0);

        key.release();
        // Released, X and Y rest at 63, which is also what four equal sensors give.
        QCOMPARE(key.cooker.xLive(), 63);
        QCOMPARE(key.cooker.yLive(), 63);
        QCOMPARE(key.cooker.pressureLive(), 0);
        QCOMPARE(key.cooker.footOn(), 0);
        QCOMPARE(key.cooker.footOff(), 127);
    }

    void sensorResponseChoosesMaximumOrAverage()
    {
        SingleCooker key;
        key.sendKey(127, 0, 0, 0);
        QCOMPARE(key.cooker.pressureRaw(), 127);
        key.cooker.slotSetSensorResponse(1);
        // Response 1 averages the sensors: 127 / 4 = 31.75, so 31.
        QCOMPARE(key.cooker.pressureRaw(), 31);
    }

    // Gain scales the pressure before it is compared with the on threshold of 10. The live value
    // is then (p − 10) × 127 / 117: 68 gives 62, and 100 × 1.5 = 150 gives 151.
    void pressureLiveScalesAboveTheOnThreshold_data()
    {
        QTest::addColumn<int>("pressure");
        QTest::addColumn<float>("gain");
        QTest::addColumn<int>("live");
        QTest::newRow("just pressed") << 11 << 1.0f << 1;
        QTest::newRow("middle") << 68 << 1.0f << 62;
        QTest::newRow("full") << 127 << 1.0f << 127;
        QTest::newRow("gained beyond 127, no upper clamp") << 100 << 1.5f << 151;
    }
    void pressureLiveScalesAboveTheOnThreshold()
    {
        QFETCH(int, pressure);
        QFETCH(float, gain);
        QFETCH(int, live);
        SingleCooker key;
        key.setSources("Pressure Live", {0});
        key.cooker.slotSetGlobalGain(gain);
        key.sendKey(pressure, 0, 0, 0);
        QCOMPARE(key.recorder.valuesOf("Pressure Live").last(), live);
    }

    void pressureLiveWithOnThreshold127StaysFinite()
    {
        SingleCooker key;
        key.setSources("Pressure Live", {0});
        key.cooker.slotSetOnThresh(0, 127);
        key.cooker.slotSetGlobalGain(2.0f);
        // Threshold 127 leaves no span above it, so the live value is held at 127 instead of
        // dividing by zero.
        key.sendKey(100, 0, 0, 0); // 200 > 127: down with no span to scale over
        QVERIFY(key.cooker.isKeyDown());
        QCOMPARE(key.recorder.valuesOf("Pressure Live").last(), 127);
        key.cooker.slotSetOnThresh(0, 130);
        QCOMPARE(key.cooker.pressureLive(), 127);
    }

    void topAndBottomOutsideTheDeadZone()
    {
        // Y = (128 * top + bottom) / sum - 1 with the sensors split top/bottom.
        struct Case
        {
            int topWeight, bottomWeight, y, top, bottom;
        };
        const Case cases[] = {
            {17, 14, 69, 0, 0}, {15, 12, 70, 127, 0}, {14, 17, 57, 0, 0}, {12, 15, 56, 0, 127}};
        for (const Case &c : cases) {
            SingleCooker key;
            key.setSources("Top", {0});
            key.setSources("Bottom", {1});
            key.sendKey(c.topWeight, 0, c.bottomWeight, 0);
            QCOMPARE(key.cooker.yLive(), c.y);
            QCOMPARE(key.recorder.valuesFor(0, "Top").last(), c.top);
            QCOMPARE(key.recorder.valuesFor(1, "Bottom").last(), c.bottom);
        }
    }

    void chainEmitsOncePerModlineWithItsIndex()
    {
        SingleCooker key;
        key.setSources("Foot On", {1, 4});
        key.setSources("Foot Off", {2});
        key.setSources("Pressure live", {3}); // case matters: nothing
        key.cooker.slotUpdateVals(44, 50);
        // Values come in modline order 1, 2, 4, so a source selected on two modlines is sent
        // twice. Pressure 50 gives Foot On 127 and Foot Off 0.
        const QList<SourceValue> expected{
            {127, 1, "Foot On"}, {0, 2, "Foot Off"}, {127, 4, "Foot On"}};
        QCOMPARE(key.recorder.values, expected);
    }

    void settingsActOnlyForTheirOwnKey()
    {
        // Key 3's base controller is 68. Only the threshold whose key index matches, 20, applies,
        // so 20 stays up and 21 presses.
        SingleCooker key(3);
        key.cooker.slotSetOnThresh(2, 50);
        key.cooker.slotSetOnThresh(3, 20);
        key.cooker.slotUpdateVals(68, 20);
        QVERIFY(!key.cooker.isKeyDown());
        key.cooker.slotUpdateVals(68, 21);
        QVERIFY(key.cooker.isKeyDown());
    }

    void keyPressSourcesInEveryCooker()
    {
        CookerRig rig;
        SourceRecorder<DataCooker> third(&rig.key(2)); // key label 3
        DataCooker &k = rig.key(2);
        k.slotSetSource("Any Key Value", 0);
        k.slotSetSource("This Key Value", 1);
        k.slotSetSource("Prev Key Value", 2);
        k.slotSetSource("Key 0 Pressed", 3);
        k.slotSetSource("Other Key Pressed", 4);
        k.slotSetSource("Nav Yx10 & Key", 5);
        rig.key(2).slotReceiveNavDecade(30);

        // Index 9 is key label 0. The key-press sources send 0 and then 127, while the value
        // sources of key 3 send nothing yet.
        rig.pressKey(9); // label 0
        QCOMPARE(third.valuesFor(0, "Any Key Value"), QList<int>{0});
        QCOMPARE(third.valuesFor(1, "This Key Value"), QList<int>{});
        QCOMPARE(third.valuesFor(2, "Prev Key Value"), QList<int>{});
        QCOMPARE(third.valuesFor(3, "Key 0 Pressed"), (QList<int>{0, 127}));
        QCOMPARE(third.valuesFor(4, "Other Key Pressed"), (QList<int>{0, 127}));
        QCOMPARE(third.valuesFor(5, "Nav Yx10 & Key"), QList<int>{});

        third.values.clear();
        rig.pressKey(2);
        QCOMPARE(third.valuesFor(0, "Any Key Value"), QList<int>{3});
        QCOMPARE(third.valuesFor(1, "This Key Value"), QList<int>{3});
        QCOMPARE(third.valuesFor(2, "Prev Key Value"), QList<int>{0});
        // Modline 3 chose key 0: the press of key 3 reaches it under another name.
        QCOMPARE(third.valuesFor(3, "Key 3 Pressed"), (QList<int>{0, 127}));
        QCOMPARE(third.valuesFor(4, "Other Key Pressed"), QList<int>{});
        // The nav decade 30 plus key label 3 gives 33.
        QCOMPARE(third.valuesFor(5, "Nav Yx10 & Key"), QList<int>{33});
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(rig.key(i).lastKeyValue(), 3);
            QCOMPARE(rig.key(i).prevKeyValue(), 0);
        }
    }

    void navCounterReachesNavYModlines()
    {
        SingleCooker key;
        key.setSources("Nav Y", {2});
        LogCapture log;
        key.cooker.slotReceiveNavY(7);
        QCOMPARE(key.recorder.values, (QList<SourceValue>{{7, 2, "Nav Y"}}));
        // The log line carries the nav value 7 and the modline 2.
        QCOMPARE(log.count("nav y count in key 7 2"), 1);
    }

    void modlineOutputsReachOtherModlinesOnly()
    {
        SingleCooker key;
        key.setSources("Modline 2 Output", {1, 3});
        key.cooker.slotReceiveModlineOutput(1, 90);
        // "Modline 2 Output" is modline index 1's output; it reaches modline 3 but not modline 1
        // itself.
        QCOMPARE(key.recorder.values, (QList<SourceValue>{{90, 3, "Modline 2 Output"}}));
    }

    void modlineOutputLoopIsBoundedWithOneWarningPerBurst()
    {
        SingleCooker key;
        key.setSources("Modline 2 Output", {0});
        key.setSources("Modline 1 Output", {1});
        // Two modlines feeding each other's outputs straight back.
        int deliveries = 0;
        connect(&key.cooker, &DataCooker::signalTransformSource, &key.cooker,
                [&](int data, int modline, const QString &) {
                    ++deliveries;
                    key.cooker.slotReceiveModlineOutput(modline, data + 1);
                });
        LogCapture log;
        key.cooker.slotReceiveModlineOutput(0, 1);
        // The loop is cut off after exactly kMaxModlineOutputDepth deliveries. The warning names
        // key 1 for index 0, and each new burst warns once more.
        QCOMPARE(deliveries, DataCooker::kMaxModlineOutputDepth);
        QCOMPARE(log.countStartingWith("WARNING: modline outputs of key 1 feed each other"), 1);
        key.cooker.slotReceiveModlineOutput(0, 1);
        QCOMPARE(log.countStartingWith("WARNING: modline outputs"), 2);
    }

    void externalMidiInputByLetter()
    {
        SingleCooker key;
        key.setSources("MIDI C", {0, 5});
        key.setSources("MIDI A", {1});
        // Text that names no line reaches no row, not every MIDI row.
        for (const char *letter : {"", "I", "c", "CC"})
            key.cooker.slotReceiveMidiInput(9, letter);
        key.cooker.slotReceiveMidiInput(42, "C");
        // Only the exact letter "C" reaches MIDI C, on both its modlines.
        QCOMPARE(key.recorder.values, (QList<SourceValue>{{42, 0, "MIDI C"}, {42, 5, "MIDI C"}}));
    }

    void pedalIsServedWhateverTheLockout()
    {
        CookerRig rig;
        // In mode 0 a held key refuses presses of the others, as key 1 shows here.
        rig.setKeySafetyMode(0);
        SourceRecorder<DataCooker> second(&rig.key(1));
        rig.key(1).slotSetSource("Pedal", 0);
        rig.key(1).slotSetSource("Pedal", 4);
        rig.pressKey(0);
        rig.pressKey(1); // refused: key 0 holds the lock
        QVERIFY(!rig.key(1).isKeyDown());

        rig.send(86, 64); // the window average is still 0: passes
        QCOMPARE(second.values, (QList<SourceValue>{{63, 0, "Pedal"}, {63, 4, "Pedal"}}));
        rig.send(86, 64);
        rig.send(86, 64); // third reading: the average becomes 64
        second.values.clear();
        rig.send(86, 65); // inside the tracker's dead band: -1
        QCOMPARE(second.values, QList<SourceValue>{});
    }

    void deltaTrigOnlyPrints()
    {
        SingleCooker key;
        key.setSources("Delta Trig", {0});
        LogCapture log;
        key.cooker.slotUpdateVals(44, 68);
        QCOMPARE(key.recorder.values, QList<SourceValue>{});
        // Pressure 68 would give a live value of 62; Delta Trig prints it and emits nothing.
        QCOMPARE(log.count("62"), 1);
    }
};

QTEST_GUILESS_MAIN(DataCookerTest)
#include "tst_datacooker.moc"
