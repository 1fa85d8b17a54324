// The calibration flow on the engine clock, against the ten real key
// cookers and their pedal trackers wired as the main window wires them:
// START, the readings, the end five seconds later, the table kept and
// written, RESET, failed captures, a second START, standalone mode, and a
// calibration run with no window that the window, built later, shows.

#include "SettingsFixture.h"

#include "Bytes.h"
#include "LogCapture.h"
#include "hosted/DataCooker.h"
#include "hosted/Pedal.h"
#include "settings/PedalTableFile.h"
#include "settings/SettingsWiring.h"
#include "settings/TableInerface.h"

#include <QApplication>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSignalSpy>

#include <array>
#include <memory>

namespace {

QList<quint8> tableOf(const QByteArray &table)
{
    QList<quint8> out;
    for (char byte : table)
        out.append(quint8(byte));
    return out;
}

QList<int> valuesOf(const QByteArray &table)
{
    QList<int> out;
    for (char byte : table)
        out.append(quint8(byte));
    return out;
}

struct Rig
{
    SettingsFixture f;
    std::array<std::unique_ptr<DataCooker>, 10> keys;

    // previousTable: the table file's content before the start, or no file.
    // Without a window, the document and the engine start alone.
    explicit Rig(const std::optional<QByteArray> &previousTable = bytes({10, 60, 110}),
                 const QString &mode = QStringLiteral("hosted"), bool window = true)
    {
        f.writeDocument({{"Global", QVariantMap{{"global_gain", 1.0}}}});
        if (previousTable)
            PedalTableFile::write(*previousTable);
        if (window) {
            f.start(mode);
        } else {
            f.build();
            f.document->slotReadSettings();
            f.document->slotRecallSettings();
            f.document->slotSetMode(mode);
        }
        for (int i = 0; i < 10; ++i) {
            keys[size_t(i)] = std::make_unique<DataCooker>(i, f.services);
            SettingsWiring::connectKeyCooker(*f.engine, keys[size_t(i)].get());
        }
        f.document->slotEmitAllSettings();
        calibration().slotLoadTableOnStartup();
    }

    PedalCalibration &calibration() { return f.calibration(); }
    Ui_settingsForm &ui() { return f.form(); }
    Pedal &pedal(int key) { return *keys[size_t(key)]->pedalTracker(); }

    // One pedal reading, as the sensor parser hands it to every key cooker;
    // the first key's live value arrives queued.
    void reading(int value)
    {
        for (const auto &key : keys)
            key->slotUpdateVals(Pedal::kPedalCc, value);
        QCoreApplication::processEvents();
    }

    std::optional<QByteArray> file() const { return PedalTableFile::read(); }

    bool showsCalibrating()
    {
        return !ui().rockyourpedal->isHidden() && !ui().pedal_arrow->isHidden() &&
               ui().calibrationcomplete->isHidden();
    }
    QString shownOutcome()
    {
        return ui().calibrationcomplete->isHidden() ? QString() : ui().calibrationcomplete->text();
    }
};

} // namespace

class CalibrationTest : public QObject
{
    Q_OBJECT

private slots:
    void aHostedCalibrationKeepsTheDistinctReadingsAndResetReturnsToLinear()
    {
        Rig r;
        LogCapture log;
        r.ui().startcalibration_button->click();
        QVERIFY(r.calibration().isCalibrating());
        QVERIFY(r.showsCalibrating());
        for (int key = 0; key < 10; ++key)
            QVERIFY(r.pedal(key).isCalibrating());

        for (int value : {40, 40, 41, 90, 41, 20, 100})
            r.reading(value);
        QCOMPARE(r.ui().livepedalvalue->value(), 100);
        QCOMPARE(r.calibration().calibrationCurve(), (QList<int>{20, 40, 41, 90, 100}));
        // While capturing, the cookers pass no pedal value on.
        QCOMPARE(r.keys[3]->pedalValue(), -1);

        r.f.time.advance(PedalCalibration::kCalibrationMs - 1);
        QVERIFY(r.calibration().isCalibrating());
        r.f.time.advance(1);
        QVERIFY(!r.calibration().isCalibrating());
        QVERIFY(r.ui().rockyourpedal->isHidden());
        QVERIFY(r.ui().pedal_arrow->isHidden());
        QCOMPARE(r.shownOutcome(), QStringLiteral("COMPLETE"));
        const QByteArray captured = bytes({20, 40, 41, 90, 100});
        QCOMPARE(r.file(), std::optional<QByteArray>(captured));
        QCOMPARE(log.count("write pedal table to disk 5"), 1);
        for (int key = 0; key < 10; ++key) {
            QVERIFY(!r.pedal(key).isCalibrating());
            QCOMPARE(r.pedal(key).pedalTable(), tableOf(captured));
            QCOMPARE(r.pedal(key).tableMin(), 20);
            QCOMPARE(r.pedal(key).tableMax(), 100);
        }
        r.f.time.advance(PedalCalibration::kCompleteShownMs - 1);
        QCOMPARE(r.shownOutcome(), QStringLiteral("COMPLETE"));
        r.f.time.advance(1);
        QCOMPARE(r.shownOutcome(), QString());

        // Outside a calibration the live display moves and nothing is
        // collected; the trackers scale over the new table.
        r.reading(60);
        QCOMPARE(r.keys[6]->pedalValue(), 64);
        QCOMPARE(r.ui().livepedalvalue->value(), 64);
        QCOMPARE(r.calibration().calibrationCurve(), (QList<int>{20, 40, 41, 90, 100}));

        log.clear();
        r.ui().resetcalibration_button->click();
        for (int key = 0; key < 10; ++key) {
            QCOMPARE(r.pedal(key).tableLength(), 128);
            QCOMPARE(r.pedal(key).tableMin(), 0);
            QCOMPARE(r.pedal(key).tableMax(), 127);
        }
        QCOMPARE(r.file(), std::optional<QByteArray>(Pedal::linearTable()));
        QCOMPARE(log.countStartingWith("write pedal table to disk"), 1);
        QCOMPARE(r.calibration().calibrationCurve().size(), 127);
        QCOMPARE(r.calibration().calibrationCurve().last(), 126);
    }

    void aFailedCalibrationKeepsTheTableAndTheFile_data()
    {
        QTest::addColumn<QList<int>>("readings");
        QTest::addColumn<std::optional<QByteArray>>("previousFile");
        const std::optional<QByteArray> table = bytes({10, 60, 110});
        QTest::newRow("no reading") << QList<int>{} << table;
        QTest::newRow("two values") << QList<int>{40, 80, 80, 40} << table;
        QTest::newRow("a span of 8") << QList<int>{60, 68, 64, 66} << table;
        QTest::newRow("two values, no file yet")
            << QList<int>{40, 80} << std::optional<QByteArray>();
    }
    void aFailedCalibrationKeepsTheTableAndTheFile()
    {
        QFETCH(QList<int>, readings);
        QFETCH(std::optional<QByteArray>, previousFile);
        Rig r(previousFile);
        QSignalSpy writes(&r.pedal(0), &Pedal::signalWriteTableToDisk);
        LogCapture log;
        r.ui().startcalibration_button->click();
        for (int value : readings)
            r.reading(value);
        r.f.time.advance(PedalCalibration::kCalibrationMs);

        QVERIFY(!r.calibration().isCalibrating());
        QCOMPARE(r.shownOutcome(), QStringLiteral("FAILED"));
        QCOMPARE(writes.count(), 0);
        QCOMPARE(r.file(), previousFile);
        const QList<quint8> previous = tableOf(previousFile.value_or(QByteArray()));
        for (int key = 0; key < 10; ++key)
            QCOMPARE(r.pedal(key).pedalTable(), previous);
        // The view shows the table that stays.
        QCOMPARE(r.calibration().calibrationCurve(), valuesOf(previousFile.value_or(QByteArray())));
        QCOMPARE(log.countStartingWith("WARNING: pedal calibration failed"), 1);
        r.f.time.advance(PedalCalibration::kCompleteShownMs);
        QCOMPARE(r.shownOutcome(), QString());

        // The next calibration that works shows COMPLETE again.
        r.ui().startcalibration_button->click();
        for (int value : {30, 50, 70})
            r.reading(value);
        r.f.time.advance(PedalCalibration::kCalibrationMs);
        QCOMPARE(r.shownOutcome(), QStringLiteral("COMPLETE"));
        QCOMPARE(r.file(), std::optional<QByteArray>(bytes({30, 50, 70})));
    }

    // The trackers live on the engine thread, so the first key's answer to
    // the stop arrives queued. A stand-in tracker on this thread whose
    // answers are queued shows it: until the answer the outcome is none and
    // nothing is shown, then the answer's outcome alone, up for five seconds
    // from the answer; an answer that arrives after the next START belongs
    // to the capture before it and sets nothing.
    void theOutcomeWaitsForTheTrackersAnswer_data()
    {
        QTest::addColumn<QList<int>>("readings");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<std::optional<QByteArray>>("file");
        QTest::newRow("complete") << QList<int>{70, 30, 50} << "COMPLETE"
                                  << std::optional<QByteArray>(bytes({30, 50, 70}));
        QTest::newRow("failed") << QList<int>{40, 80} << "FAILED"
                                << std::optional<QByteArray>(bytes({10, 60, 110}));
    }
    void theOutcomeWaitsForTheTrackersAnswer()
    {
        QFETCH(QList<int>, readings);
        QFETCH(QString, shown);
        QFETCH(std::optional<QByteArray>, file);
        SettingsFixture f;
        f.writeDocument({{"Global", QVariantMap{{"global_gain", 1.0}}}});
        PedalTableFile::write(bytes({10, 60, 110}));
        f.start(QStringLiteral("hosted"));
        PedalCalibration &c = f.calibration();
        Pedal tracker(0);
        QObject::connect(&c, &PedalCalibration::signalStartCalibration, &tracker,
                         &Pedal::slotStartCalibrate);
        QObject::connect(&c, &PedalCalibration::signalStopCalibration, &tracker,
                         &Pedal::slotStopCalibrate);
        QObject::connect(&c, &PedalCalibration::signalInitPedalTable, &tracker,
                         &Pedal::slotInitPedalTable);
        QObject::connect(&tracker, &Pedal::signalWriteTableToDisk, &c,
                         &PedalCalibration::slotWritePedalTableToDisk, Qt::QueuedConnection);
        QObject::connect(&tracker, &Pedal::signalCalibrationFailed, &c,
                         &PedalCalibration::slotCalibrationFailed, Qt::QueuedConnection);
        c.slotLoadTableOnStartup();
        QList<PedalCalibration::Outcome> outcomes;
        QObject::connect(&c, &PedalCalibration::signalCalibrationChanged, &c,
                         [&] { outcomes.append(c.outcome()); });
        const auto shownOutcome = [&] {
            return f.form().calibrationcomplete->isHidden() ? QString()
                                                            : f.form().calibrationcomplete->text();
        };
        const auto capture = [&] {
            f.form().startcalibration_button->click();
            for (int value : readings)
                tracker.slotCalibrate(value);
            f.time.advance(PedalCalibration::kCalibrationMs);
        };

        capture();
        QVERIFY(!c.isCalibrating());
        QCOMPARE(c.outcome(), PedalCalibration::Outcome::None);
        QCOMPARE(shownOutcome(), QString());
        f.time.advance(1000); // the engine thread is busy a while
        QCoreApplication::processEvents();
        const PedalCalibration::Outcome expected = shown == "COMPLETE"
                                                       ? PedalCalibration::Outcome::Complete
                                                       : PedalCalibration::Outcome::Failed;
        QCOMPARE(outcomes,
                 (QList<PedalCalibration::Outcome>{PedalCalibration::Outcome::None,
                                                   PedalCalibration::Outcome::None, expected}));
        QCOMPARE(shownOutcome(), shown);
        QCOMPARE(PedalTableFile::read(), file);
        f.time.advance(PedalCalibration::kCompleteShownMs - 1);
        QCOMPARE(shownOutcome(), shown);
        f.time.advance(1);
        QCOMPARE(shownOutcome(), QString());

        // A START before the answer: the answer sets no outcome, and the new
        // capture's curve stays.
        capture();
        f.form().startcalibration_button->click();
        c.slotSetLiveValue(99);
        QCoreApplication::processEvents();
        QVERIFY(c.isCalibrating());
        QCOMPARE(c.outcome(), PedalCalibration::Outcome::None);
        QCOMPARE(shownOutcome(), QString());
        QCOMPARE(c.calibrationCurve(), QList<int>{99});
    }

    void aSecondStartMovesTheEndAndStartsCollectingAgain()
    {
        Rig r;
        QSignalSpy writes(&r.pedal(0), &Pedal::signalWriteTableToDisk);
        QSignalSpy stops(&r.calibration(), &PedalCalibration::signalStopCalibration);
        r.ui().startcalibration_button->click();
        r.reading(5);
        r.reading(6);
        r.f.time.advance(3000);
        r.ui().startcalibration_button->click();
        QCOMPARE(r.calibration().calibrationCurve(), QList<int>());
        for (int value : {30, 50, 70})
            r.reading(value);
        r.f.time.advance(PedalCalibration::kCalibrationMs - 1); // 5 s after the first START and more
        QVERIFY(r.calibration().isCalibrating());
        QCOMPARE(stops.count(), 0);
        r.f.time.advance(1);
        QVERIFY(!r.calibration().isCalibrating());
        r.f.time.advance(60000);
        QCOMPARE(stops.count(), 1);
        QCOMPARE(writes.count(), 1);
        QCOMPARE(r.pedal(9).pedalTable(), (QList<quint8>{30, 50, 70}));
    }

    void onlyTheFirstKeysTrackerFeedsTheView()
    {
        Rig r;
        r.ui().startcalibration_button->click();
        for (int value : {30, 50, 70})
            r.keys[4]->slotUpdateVals(Pedal::kPedalCc, value);
        QCoreApplication::processEvents();
        QCOMPARE(r.calibration().calibrationCurve(), QList<int>());
        QCOMPARE(r.pedal(4).pedalTable(), (QList<quint8>{30, 50, 70}));
    }

    void liveValuesOutsideACalibrationMoveTheDisplayOnly()
    {
        Rig r;
        const QList<int> before = r.calibration().calibrationCurve();
        r.calibration().slotSetLiveValue(300);
        QCOMPARE(r.ui().livepedalvalue->value(), 127);
        r.calibration().slotSetLiveValue(12);
        QCOMPARE(r.ui().livepedalvalue->value(), 12);
        QCOMPARE(r.calibration().calibrationCurve(), before);
        QVERIFY(!r.f.document->isSavePending());
    }

    void aResetDuringACalibrationKeepsItRunning()
    {
        Rig r;
        r.ui().startcalibration_button->click();
        r.reading(200);
        r.ui().resetcalibration_button->click();
        QVERIFY(r.calibration().isCalibrating());
        QVERIFY(r.showsCalibrating());
        QCOMPARE(r.calibration().calibrationCurve().size(), 127);
        r.reading(50); // already held: nothing new
        QCOMPARE(r.calibration().calibrationCurve().size(), 127);
        r.reading(210);
        QCOMPARE(r.calibration().calibrationCurve().size(), 128);
        r.f.time.advance(PedalCalibration::kCalibrationMs);
        QCOMPARE(r.shownOutcome(), QStringLiteral("COMPLETE"));
        QCOMPARE(r.pedal(0).tableLength(), 129); // 0 to 127 and 210
    }

    // In standalone mode START and the end of the five seconds only ask for
    // the tether; the device manager's reports run the display.
    void standaloneWaitsForTheDeviceManager()
    {
        Rig r(bytes({10, 60, 110}), QStringLiteral("standalone"));
        QSignalSpy tether(&r.calibration(), &PedalCalibration::signalTetherOnOffInStandalone);
        r.ui().startcalibration_button->click();
        QCOMPARE(tether.count(), 1);
        QCOMPARE(tether.first().first().toBool(), true);
        QVERIFY(!r.calibration().isCalibrating());
        QVERIFY(r.ui().rockyourpedal->isHidden());
        QVERIFY(!r.pedal(0).isCalibrating());

        r.calibration().slotStartCalibrationStandAlone();
        QVERIFY(r.showsCalibrating());
        r.f.time.advance(PedalCalibration::kCalibrationMs);
        QCOMPARE(tether.count(), 2);
        QCOMPARE(tether.last().first().toBool(), false);
        QVERIFY(r.calibration().isCalibrating()); // until the release is reported

        r.calibration().slotStopCalibrationStandAlone();
        // The device sends no sensor values in standalone mode.
        QCOMPARE(r.shownOutcome(), QStringLiteral("FAILED"));
        QCOMPARE(r.pedal(0).pedalTable(), (QList<quint8>{10, 60, 110}));
        QCOMPARE(r.file(), std::optional<QByteArray>(bytes({10, 60, 110})));
        // A repeated report of the release ends nothing more.
        r.f.time.advance(PedalCalibration::kCompleteShownMs);
        r.calibration().slotStopCalibrationStandAlone();
        QCOMPARE(r.shownOutcome(), QString());
    }

    // No window exists while the calibration runs: START goes to the
    // engine, the trackers' readings reach it, the five seconds run on the
    // manual clock and the table, the file and the outcome follow. A window
    // built afterwards shows the outcome, the curve and the live value.
    void aCalibrationRunsWithNoWindowAndAWindowBuiltLaterShowsIt_data()
    {
        QTest::addColumn<QList<int>>("readings");
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("complete") << QList<int>{40, 40, 41, 90, 20} << bytes({20, 40, 41, 90})
                                  << "COMPLETE";
        QTest::newRow("failed") << QList<int>{40, 80, 40} << bytes({10, 60, 110}) << "FAILED";
    }
    void aCalibrationRunsWithNoWindowAndAWindowBuiltLaterShowsIt()
    {
        QFETCH(QList<int>, readings);
        QFETCH(QByteArray, table);
        QFETCH(QString, outcome);
        Rig r(bytes({10, 60, 110}), QStringLiteral("hosted"), false);
        r.calibration().slotStartCalibration();
        for (int value : readings)
            r.reading(value);
        r.f.time.advance(PedalCalibration::kCalibrationMs);

        QVERIFY(!r.calibration().isCalibrating());
        QCOMPARE(r.calibration().outcome(), outcome == "COMPLETE"
                                                ? PedalCalibration::Outcome::Complete
                                                : PedalCalibration::Outcome::Failed);
        QCOMPARE(r.file(), std::optional<QByteArray>(table));
        for (int key = 0; key < 10; ++key)
            QCOMPARE(r.pedal(key).pedalTable(), tableOf(table));
        QCOMPARE(r.calibration().calibrationCurve(), valuesOf(table));

        // The window is built now, as the Settings button builds it, and
        // opened on the pedal page.
        Settings view(*r.f.engine);
        view.slotOpenSettings();
        QVERIFY(!view.isPageBuilt(Ui_settingsForm::PedalPage));
        view.form().settingspedalbutton->click();
        Ui_settingsForm &ui = view.form();
        QVERIFY(ui.rockyourpedal->isHidden());
        QVERIFY(ui.pedal_arrow->isHidden());
        QVERIFY(!ui.calibrationcomplete->isHidden());
        QCOMPARE(ui.calibrationcomplete->text(), outcome);
        QCOMPARE(ui.livepedalvalue->value(), readings.last());
        const QQuickItem *canvas = view.calibrationTableView()->quickWidget()->rootObject();
        QCOMPARE(canvas->property("blocksShown").toInt(), int(table.size()) - 1);

        // The outcome goes on the engine's clock, shown or not.
        r.f.time.advance(PedalCalibration::kCompleteShownMs);
        QVERIFY(ui.calibrationcomplete->isHidden());
        view.settingsWindowWidget()->hide();
    }
};

QTEST_MAIN(CalibrationTest)
#include "tst_calibration.moc"
