/*
 * Tests for Pedal's handling of readings. A window average with a dead band gates the raw
 * readings. Table input scales a reading across the table's bounds into an inverted 0–127 value.
 * Tables are loaded from bytes, sorted, capped at kMaxTableLength, and fall back to the 0–127
 * linear span when unusable. A capture runs from slotStartCalibrate to slotStopCalibrate and then
 * replaces the table or keeps the old one. Tests that watch signals attach a QSignalSpy before the
 * call under test, so each emitted value can be read back afterwards.
 */
#include "Bytes.h"
#include "CookerRig.h"

#include "hosted/Pedal.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Builds the table that slotResetCalibrate leaves behind: one entry per value from 0 to 127 in
// order, 128 entries in all.
QList<quint8> linearTable()
{
    QList<quint8> table;
    for (int i = 0; i < 128; ++i)
        table.append(quint8(i));
    return table;
}

} // namespace

class PedalTest : public QObject
{
    Q_OBJECT

private slots:
    void deadBandAroundTheWindowAverage()
    {
        // A fresh pedal's average starts at 0, so a reading of 2 still falls inside the dead band
        // and gives -1, while 3 falls outside it.
        Pedal fresh(0);
        QCOMPARE(fresh.slotWindowInput(2), -1);
        Pedal other(0);
        QVERIFY(other.slotWindowInput(3) >= 0);

        Pedal pedal(0);
        for (int i = 0; i < 3; ++i)
            pedal.slotWindowInput(10);
        QCOMPARE(pedal.windowAverage(), 10);
        // With the average at 10, readings of 8 and 12 are inside the band and give -1, so the
        // band reaches two either side of the average.
        QCOMPARE(pedal.slotWindowInput(8), -1);
        QCOMPARE(pedal.slotWindowInput(12), -1);
        QCOMPARE(pedal.slotWindowInput(10), -1); // third reading: (10 + 12 + 8) / 3
        QCOMPARE(pedal.windowAverage(), 10);
        QVERIFY(pedal.slotWindowInput(7) >= 0);
        QCOMPARE(pedal.windowAverage(), 10); // changes only on every third reading
        QVERIFY(pedal.slotWindowInput(13) >= 0);
        // The average is now taken over the last three readings, 7, 13 and 40, so it becomes 60 /
        // 3 = 20.
        pedal.slotWindowInput(40);
        QCOMPARE(pedal.windowAverage(), 20);
    }

    void scalingOverTheLinearTable_data()
    {
        QTest::addColumn<int>("reading");
        QTest::addColumn<int>("value");
        // Readings up to 4 above the minimum saturate at 127, and readings from 4 below the
        // maximum upward (123 of 127, and 300) give 0; in between the value falls as the reading
        // rises.
        for (int r : {0, 4})
            QTest::addRow("%d", r) << r << 127;
        QTest::newRow("5") << 5 << 126;
        QTest::newRow("63") << 63 << 65;
        QTest::newRow("64") << 64 << 63;
        QTest::newRow("100") << 100 << 25;
        QTest::newRow("122") << 122 << 2;
        for (int r : {123, 127, 300})
            QTest::addRow("%d", r) << r << 0;
    }
    void scalingOverTheLinearTable()
    {
        QFETCH(int, reading);
        QFETCH(int, value);
        Pedal beforeAnyTable(0);
        QSignalSpy live(&beforeAnyTable, &Pedal::signalLivePedalVal);
        // A pedal that never loaded a table scales over the linear span, as a reset one does, and
        // also emits the scaled value as its live value.
        QCOMPARE(beforeAnyTable.slotTableInput(reading), value);
        QCOMPARE(live.first().first().toInt(), value);
        Pedal linear(0);
        linear.slotResetCalibrate();
        QCOMPARE(linear.slotTableInput(reading), value);
    }

    void scalingBetweenTheTablesBounds()
    {
        Pedal pedal(4);
        pedal.slotInitPedalTable(bytes({110, 10, 50}));
        QCOMPARE(pedal.tableMin(), 10);
        QCOMPARE(pedal.tableMax(), 110);
        // The same 4-step margin holds for any bounds: 14 is min + 4 and 106 is max - 4. The
        // midpoint 60 of 10..110 maps to 64.
        QCOMPARE(pedal.slotTableInput(14), 127);
        QCOMPARE(pedal.slotTableInput(106), 0);
        QCOMPARE(pedal.slotTableInput(60), 64);
    }

    void tableFromTheFileIsSortedWithDuplicates()
    {
        Pedal pedal(2);
        pedal.slotInitPedalTable(bytes({50, 20, 20, 90}));
        // Loading sorts the entries but does not drop repeats, so the length counts both 20s.
        QCOMPARE(pedal.pedalTable(), (QList<quint8>{20, 20, 50, 90}));
        QCOMPARE(pedal.tableMin(), 20);
        QCOMPARE(pedal.tableMax(), 90);
        QCOMPARE(pedal.tableLength(), 4);

        // The linear table as text mode reads it back: without byte 13.
        QByteArray readBack;
        for (int i = 0; i < 128; ++i) {
            if (i != 13)
                readBack.append(char(i));
        }
        pedal.slotInitPedalTable(readBack);
        // Losing one byte still leaves 127 entries with the full 0..127 span, so the table stays
        // usable.
        QCOMPARE(pedal.tableLength(), 127);
        QCOMPARE(pedal.tableMin(), 0);
        QCOMPARE(pedal.tableMax(), 127);
    }

    // The longest table a capture writes, in the worst order, with bytes
    // above 127 and repeats; one entry more is no table.
    void theLongestTableSortsAndALongerOneIsIgnored()
    {
        QByteArray table;
        // Each odd value from 255 down to 1 is appended twice: 128 values × 2 = 256 bytes, which
        // the next line checks equals the limit.
        for (int value = 255; value >= 0; value -= 2)
            table.append(char(value)).append(char(value));
        QCOMPARE(table.size(), Pedal::kMaxTableLength);
        Pedal pedal(0);
        pedal.slotInitPedalTable(table);
        QList<quint8> sorted;
        for (int value = 1; value <= 255; value += 2)
            sorted << quint8(value) << quint8(value);
        QCOMPARE(pedal.pedalTable(), sorted);
        QCOMPARE(pedal.tableMin(), 1);
        QCOMPARE(pedal.tableMax(), 255);

        // This table has kMaxTableLength + 2 bytes. It is too long, so the load is ignored and the
        // sorted table from before stays in place.
        pedal.slotInitPedalTable(QByteArray(Pedal::kMaxTableLength + 1, char(40)) + char(90));
        QCOMPARE(pedal.pedalTable(), sorted);
        QCOMPARE(pedal.tableLength(), Pedal::kMaxTableLength);
    }

    void unusableTablesScaleOverTheLinearSpan_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::newRow("empty file") << QByteArray();
        // Taken together with the passing capture of 60, 64, 69, a table needs at least three
        // entries and a span above 8. Each row here falls short and reverts to 0..127 with one
        // warning.
        QTest::newRow("two entries") << bytes({30, 90});
        QTest::newRow("span of 8") << bytes({60, 64, 68});
        QTest::newRow("span of 3") << bytes({60, 61, 63});
    }
    void unusableTablesScaleOverTheLinearSpan()
    {
        QFETCH(QByteArray, table);
        LogCapture log;
        Pedal pedal(0);
        pedal.slotInitPedalTable(table);
        QCOMPARE(pedal.tableMin(), 0);
        QCOMPARE(pedal.tableMax(), 127);
        QCOMPARE(pedal.slotTableInput(64), 63);
        QCOMPARE(log.countStartingWith("WARNING: pedal table unusable"), 1);
    }

    void captureCollectsDistinctSaturatedReadings()
    {
        Pedal pedal(0);
        QSignalSpy live(&pedal, &Pedal::signalLivePedalVal);
        QSignalSpy written(&pedal, &Pedal::signalWriteTableToDisk);
        pedal.slotStartCalibrate();
        QVERIFY(pedal.pedalTable().isEmpty());
        // During a capture, each reading yields -1 and emits its raw value as the live value. The
        // table collects distinct readings in arrival order, with anything above 255 stored as
        // 255.
        for (int reading : {90, 20, 90, 300, 50})
            QCOMPARE(pedal.slotWindowInput(reading), -1);
        QCOMPARE(live.count(), 5);
        QCOMPARE(live.at(3).first().toInt(), 300);
        QCOMPARE(pedal.pedalTable(), (QList<quint8>{90, 20, 255, 50}));

        // Stopping sorts the collected readings, adopts them as the table, and emits them once as
        // bytes for writing.
        pedal.slotStopCalibrate();
        QVERIFY(!pedal.isCalibrating());
        QCOMPARE(pedal.pedalTable(), (QList<quint8>{20, 50, 90, 255}));
        QCOMPARE(pedal.tableMin(), 20);
        QCOMPARE(pedal.tableMax(), 255);
        QCOMPARE(written.count(), 1);
        QCOMPARE(written.first().first().toByteArray(), bytes({20, 50, 90, 255}));
    }

    void aFailedCaptureKeepsTheTableFromBeforeIt_data()
    {
        QTest::addColumn<QList<int>>("readings");
        QTest::newRow("nothing captured") << QList<int>{};
        // Each row ends with fewer than three distinct values or a span of 8 or less, so the
        // capture fails and the table loaded before it stays.
        QTest::newRow("two values") << QList<int>{40, 80, 40};
        QTest::newRow("span of 8") << QList<int>{60, 64, 68, 61};
    }
    void aFailedCaptureKeepsTheTableFromBeforeIt()
    {
        QFETCH(QList<int>, readings);
        LogCapture log;
        Pedal first(0);
        Pedal fifth(4);
        QSignalSpy firstWrites(&first, &Pedal::signalWriteTableToDisk);
        QSignalSpy firstFailures(&first, &Pedal::signalCalibrationFailed);
        QSignalSpy fifthWrites(&fifth, &Pedal::signalWriteTableToDisk);
        QSignalSpy fifthFailures(&fifth, &Pedal::signalCalibrationFailed);
        for (Pedal *pedal : {&first, &fifth}) {
            pedal->slotInitPedalTable(bytes({110, 10, 60}));
            pedal->slotStartCalibrate();
            for (int reading : readings)
                pedal->slotWindowInput(reading);
            // A second start begins again but still replaces the same table.
            pedal->slotStartCalibrate();
            for (int reading : readings)
                pedal->slotWindowInput(reading);
            pedal->slotStopCalibrate();
            QVERIFY(!pedal->isCalibrating());
            QCOMPARE(pedal->pedalTable(), (QList<quint8>{10, 60, 110}));
            QCOMPARE(pedal->tableMin(), 10);
            QCOMPARE(pedal->tableMax(), 110);
            QCOMPARE(pedal->tableLength(), 3);
            QCOMPARE(pedal->slotTableInput(60), 64);
        }
        QCOMPARE(firstWrites.count(), 0);
        // Only the pedal constructed with 0 reports the failure, and it logs exactly one warning,
        // even though both pedals ran two starts.
        QCOMPARE(firstFailures.count(), 1);
        QCOMPARE(fifthWrites.count(), 0);
        QCOMPARE(fifthFailures.count(), 0);
        QCOMPARE(log.countStartingWith("WARNING: pedal calibration failed"), 1);

        // A stop with no capture running changes nothing and says nothing.
        first.slotStopCalibrate();
        QCOMPARE(first.pedalTable(), (QList<quint8>{10, 60, 110}));
        QCOMPARE(firstWrites.count() + firstFailures.count(), 1);
    }

    void theSmallestCaptureThatSpansTheScale()
    {
        Pedal pedal(0);
        QSignalSpy written(&pedal, &Pedal::signalWriteTableToDisk);
        pedal.slotStartCalibrate();
        // The three readings span 60..69, a span of 9, which passes the usability check.
        for (int reading : {69, 60, 64})
            pedal.slotWindowInput(reading);
        pedal.slotStopCalibrate();
        QCOMPARE(pedal.pedalTable(), (QList<quint8>{60, 64, 69}));
        QCOMPARE(pedal.tableMin(), 60);
        QCOMPARE(pedal.tableMax(), 69);
        QCOMPARE(written.first().first().toByteArray(), bytes({60, 64, 69}));
    }

    void resetKeepsARunningCapture()
    {
        Pedal pedal(0);
        QSignalSpy written(&pedal, &Pedal::signalWriteTableToDisk);
        pedal.slotStartCalibrate();
        // A reset during a capture installs the linear table and asks for it to be written, but
        // the capture keeps running.
        pedal.slotResetCalibrate();
        QCOMPARE(pedal.pedalTable(), linearTable());
        QCOMPARE(pedal.tableLength(), 128);
        QVERIFY(pedal.isCalibrating());
        QCOMPARE(written.first().first().toByteArray().size(), 128);
        // The next reading is therefore appended after the 128 linear entries, giving a table of
        // 129.
        QCOMPARE(pedal.slotWindowInput(200), -1);
        QCOMPARE(pedal.pedalTable().size(), 129);
    }

    void onlyTheFirstKeysTrackerAsksForWrites()
    {
        Pedal other(1);
        QSignalSpy written(&other, &Pedal::signalWriteTableToDisk);
        other.slotResetCalibrate();
        // A pedal constructed with 1 emits no write request, neither on reset nor on an explicit
        // write.
        other.slotWritePedalTableFile();
        QCOMPARE(written.count(), 0);

        Pedal first(0);
        QSignalSpy firstWritten(&first, &Pedal::signalWriteTableToDisk);
        first.slotWritePedalTableFile(); // empty table: written as linear
        QCOMPARE(firstWritten.first().first().toByteArray().size(), 128);
    }
};

QTEST_GUILESS_MAIN(PedalTest)
#include "tst_pedal.moc"
