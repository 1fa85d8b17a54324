// Replays the committed fuzz corpora through the fuzz entry points, each
// file as it is and with deterministic mutations, so every build (g++
// included) runs the inputs under the sanitizers.

#include "SysExFuzzTargets.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

using FuzzEntry = int (*)(const std::uint8_t *, std::size_t);
// Registering the function-pointer type lets it serve as a QTest data column.
Q_DECLARE_METATYPE(FuzzEntry)

class TestFuzzReplay : public QObject
{
    Q_OBJECT

    static void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

private slots:
    // The fuzz targets' console and Qt's message output are silenced so thousands of malformed
    // inputs do not flood the log. cleanupTestCase restores the default handler.
    void initTestCase()
    {
        fuzzQuietConsole();
        qInstallMessageHandler(quiet);
    }
    void cleanupTestCase() { qInstallMessageHandler(nullptr); }

    void replay_data()
    {
        QTest::addColumn<QString>("corpus");
        QTest::addColumn<FuzzEntry>("entry");
        // Each row pairs a corpus subdirectory with the entry point its files are meant for.
        QTest::newRow("receiver") << "receiver" << FuzzEntry(fuzzSysExReceiver);
        QTest::newRow("firmware") << "firmware" << FuzzEntry(fuzzFirmwareFile);
        QTest::newRow("statements") << "statements" << FuzzEntry(fuzzAttributeStatements);
        QTest::newRow("composer") << "composer" << FuzzEntry(fuzzComposerInput);
    }
    void replay()
    {
        QFETCH(QString, corpus);
        QFETCH(FuzzEntry, entry);
        // SYSEX_FUZZ_CORPUS is a build-time path; each row reads its own subdirectory of it.
        const QDir dir(QStringLiteral(SYSEX_FUZZ_CORPUS) + QLatin1Char('/') + corpus);
        const QStringList files = dir.entryList(QDir::Files, QDir::Name);
        // An empty or missing corpus fails, rather than passing with nothing replayed.
        QVERIFY2(!files.isEmpty(), qPrintable(dir.path()));
        // A fixed seed and name-sorted files give the same mutations on every run. The generator
        // is shared across files, so adding a file changes the mutations of every file sorted
        // after it.
        QRandomGenerator random(0x5eed);
        for (const QString &name : files) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray seed = file.readAll();
            // The entry's return value is ignored; only crashes and sanitizer reports count as
            // failures.
            auto run = [&](const QByteArray &bytes) {
                entry(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                      std::size_t(bytes.size()));
            };
            run(seed);
            // Forty mutants per seed file; an empty file is replayed once as it is.
            for (int round = 0; round < 40 && !seed.isEmpty(); ++round) {
                QByteArray mutated = seed;
                const int edits = 1 + int(random.bounded(4));
                for (int e = 0; e < edits; ++e) {
                    // bounded(size) is valid here because an edit that empties the buffer ends the
                    // loop below.
                    const int at = int(random.bounded(quint32(mutated.size())));
                    // The edits are: flip one bit, replace a byte, delete zero to seven bytes
                    // (clipped at the end), or insert a copy of up to eight bytes taken from
                    // anywhere in the buffer.
                    switch (random.bounded(4)) {
                    case 0:
                        mutated[at] = char(mutated[at] ^ (1 << random.bounded(8)));
                        break;
                    case 1:
                        mutated[at] = char(random.bounded(256));
                        break;
                    case 2:
                        mutated.remove(at, int(random.bounded(8)));
                        break;
                    default:
                        mutated.insert(
                            at, mutated.mid(int(random.bounded(quint32(mutated.size()))), 8));
                        break;
                    }
                    // With no bytes left, there is no position to pick for a further edit.
                    if (mutated.isEmpty())
                        break;
                }
                run(mutated);
            }
        }
        // After the corpus come fifty buffers of pure noise, 0 to 599 bytes long.
        for (int round = 0; round < 50; ++round) {
            QByteArray noise(int(random.bounded(600)), '\0');
            for (char &c : noise)
                c = char(random.bounded(256));
            entry(reinterpret_cast<const std::uint8_t *>(noise.constData()),
                  std::size_t(noise.size()));
        }
    }
};

QTEST_GUILESS_MAIN(TestFuzzReplay)
#include "tst_fuzzreplay.moc"
