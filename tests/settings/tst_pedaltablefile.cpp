// The pedal table file: found in the user's data folder wherever the
// program starts from, its folder made on the first write, every byte value kept both ways,
// and the table it holds handed to all ten trackers at start-up.

#include "SettingsFixture.h"

#include "LogCapture.h"
#include "hosted/DataCooker.h"
#include "hosted/Pedal.h"
#include "settings/PedalTableFile.h"
#include "settings/SettingsWiring.h"

#include <QApplication>
#include <QCoreApplication>
#include <QRandomGenerator>

#include <array>
#include <memory>

namespace {

QByteArray everyByte()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

// A data folder of the test's own, not made yet, where the fixture's
// bundle would keep the user's files.
QString dataFolderIn(const QTemporaryDir &contents)
{
    const QString folder = contents.filePath(QStringLiteral("data"));
    ResourcePaths::setDataDirOverride(folder);
    return folder;
}

// Makes another folder the working folder while it lives.
class WorkingFolder
{
public:
    WorkingFolder() { QDir::setCurrent(folder.path()); }
    ~WorkingFolder() { QDir::setCurrent(previous); }
    QString path() const { return folder.path(); }

private:
    QString previous = QDir::currentPath();
    QTemporaryDir folder;
};

} // namespace

class PedalTableFileTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ResourcePaths::setDataDirOverride(QString()); }

    void theFileLivesInTheDataFolderWhateverTheWorkingFolder()
    {
        ResourcePaths::setContentsDirOverride(QString());
        QTemporaryDir share;
        const QByteArray previous = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(share.path()));
        QString fromHere;
        {
            WorkingFolder elsewhere;
            fromHere = PedalTableFile::path();
        }
        const QString fromThere = PedalTableFile::path();
        if (previous.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", previous);
        QCOMPARE(fromThere, fromHere);
        QCOMPARE(fromHere, share.filePath(QStringLiteral("TrevaskoAdvancedEditor/pedalTable.txt")));
    }

    void everyByteValueRoundTripsInAFolderMadeOnWrite()
    {
        SettingsFixture f;
        WorkingFolder elsewhere;
        const QString data = dataFolderIn(f.contents);
        QVERIFY(!QDir(data).exists());
        // Line ends among them: a text-mode read would drop the 13.
        const QByteArray table = everyByte() + QByteArray("\r\n\r", 3);
        QVERIFY(PedalTableFile::write(table));
        QFile file(data + QStringLiteral("/pedalTable.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), table);
        QCOMPARE(PedalTableFile::read(), std::optional<QByteArray>(table));
        // Nothing lands in the working folder.
        QVERIFY(QDir(elsewhere.path()).isEmpty());

        // An empty table is written as the linear one.
        QVERIFY(PedalTableFile::write(QByteArray()));
        QCOMPARE(PedalTableFile::read(), std::optional<QByteArray>(Pedal::linearTable()));
    }

    void aMissingFileIsReportedAndNotMade()
    {
        SettingsFixture f;
        LogCapture log;
        QCOMPARE(PedalTableFile::read(), std::nullopt);
        QCOMPARE(log.count("!!!!!!!!!!!!!!!!!!!! Pedal Table File Not Found -- ON READ. "
                           "!!!!!!!!!!!!!!!!!!!!"),
                 1);
        QVERIFY(!QFile::exists(ResourcePaths::pedalTablePath()));
    }

    void aFolderThatCannotBeMadeWritesNothing()
    {
        SettingsFixture f;
        // A file where the folder should be.
        QFile blocker(dataFolderIn(f.contents));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        LogCapture log;
        QVERIFY(!PedalTableFile::write(Pedal::linearTable()));
        QCOMPARE(log.count("!!!!!!!!!!!!!!!!!!!! Pedal Table File Not Found -- ON WRITE. "
                           "!!!!!!!!!!!!!!!!!!!!"),
                 1);
    }

    // The linear table written by a reset comes back whole at the next
    // start, byte 13 included, launched from another folder, and reaches
    // every tracker.
    void theNextStartGivesEveryTrackerTheWrittenTable()
    {
        SettingsFixture f;
        {
            WorkingFolder first;
            f.start();
            f.calibration().slotLoadTableOnStartup(); // nothing there yet
            DataCooker key1(0, f.services);
            SettingsWiring::connectKeyCooker(*f.engine, &key1);
            f.form().resetcalibration_button->click();
        }
        QCOMPARE(PedalTableFile::read(), std::optional<QByteArray>(Pedal::linearTable()));

        WorkingFolder second;
        std::array<std::unique_ptr<DataCooker>, 10> keys;
        f.start();
        for (int i = 0; i < 10; ++i) {
            keys[size_t(i)] = std::make_unique<DataCooker>(i, f.services);
            SettingsWiring::connectKeyCooker(*f.engine, keys[size_t(i)].get());
        }
        f.calibration().slotLoadTableOnStartup();
        for (const auto &key : keys) {
            QCOMPARE(key->pedalTracker()->tableLength(), 128);
            QCOMPARE(key->pedalTracker()->pedalTable().at(13), quint8(13));
        }
        // Drawn as 127 blocks: every value but the smallest.
        QCOMPARE(f.calibration().calibrationCurve().size(), 128);
    }

    void aHandMadeFileIsSortedByTheTrackers()
    {
        SettingsFixture f;
        QVERIFY(PedalTableFile::write(QByteArray("\x32\x14\x14\x5a", 4))); // 50, 20, 20, 90
        f.start();
        DataCooker key3(2, f.services);
        SettingsWiring::connectKeyCooker(*f.engine, &key3);
        f.calibration().slotLoadTableOnStartup();
        Pedal &pedal = *key3.pedalTracker();
        QCOMPARE(pedal.pedalTable(), (QList<quint8>{20, 20, 50, 90}));
        QCOMPARE(pedal.tableMin(), 20);
        QCOMPARE(pedal.tableMax(), 90);
        // The view draws each value once.
        QCOMPARE(f.calibration().calibrationCurve(), (QList<int>{20, 50, 90}));
    }

    // No calibration writes more than one entry per byte value: a longer
    // file is refused once, left as it is, and the trackers keep scaling
    // over the linear span.
    void aTableLongerThanACalibrationWritesIsRefusedAndKept_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::newRow("one entry too many") << everyByte() + char(7);
        QByteArray noise(4096, Qt::Uninitialized);
        QRandomGenerator random(23);
        for (char &byte : noise)
            byte = char(random.bounded(256));
        QTest::newRow("random bytes") << noise;
    }
    void aTableLongerThanACalibrationWritesIsRefusedAndKept()
    {
        QFETCH(QByteArray, table);
        SettingsFixture f;
        QVERIFY(PedalTableFile::write(table));
        f.start();
        std::array<std::unique_ptr<DataCooker>, 10> keys;
        for (int i = 0; i < 10; ++i) {
            keys[size_t(i)] = std::make_unique<DataCooker>(i, f.services);
            SettingsWiring::connectKeyCooker(*f.engine, keys[size_t(i)].get());
        }
        LogCapture log;
        f.calibration().slotLoadTableOnStartup();
        QCOMPARE(log.countStartingWith("WARNING: the pedal table file"), 1);
        for (const auto &key : keys) {
            QCOMPARE(key->pedalTracker()->tableLength(), 0);
            QCOMPARE(key->pedalTracker()->slotTableInput(64), 63);
        }
        QVERIFY(f.calibration().calibrationCurve().isEmpty());
        QCOMPARE(PedalTableFile::read(), std::optional<QByteArray>(table));
    }
};

QTEST_MAIN(PedalTableFileTest)
#include "tst_pedaltablefile.moc"
