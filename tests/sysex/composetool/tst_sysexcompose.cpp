// Runs the sysexcompose tool on a library, setlist and settings file and
// checks the debug export against the composer's own images.

#include "SysExTestUtil.h"

#include "device/SysExComposer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Each test writes its JSON inputs into a temporary directory that lives as long as the test
// object. It runs the built tool as a separate process with HOME pointing at a temporary directory
// of its own, so the files the tool exports can be found and inspected.
class TestSysExComposeTool : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Returns the full path to use as a tool argument. WriteOnly truncates, so each data row of
    // refusalsFailWithTheReason rewrites the same empty.json.
    QString write(const char *name, const QByteArray &text)
    {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return f.fileName();
    }

    // Runs the tool with HOME set to home, or without HOME when home is null.
    int runTool(const QStringList &args,
                const QString &home,
                QByteArray *output = nullptr,
                QByteArray *errors = nullptr)
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A null QString, not an empty one, selects removal; the "HOME unset" row relies on this
        // to reach the tool's HOME refusal.
        if (home.isNull())
            env.remove(QStringLiteral("HOME"));
        else
            env.insert(QStringLiteral("HOME"), home);
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(SYSEXCOMPOSE_PATH), args);
        // A run longer than sixty seconds counts as a failure with -1. Output is read only after
        // the process has ended.
        if (!tool.waitForFinished(60000))
            return -1;
        if (output)
            *output = tool.readAllStandardOutput();
        if (errors)
            *errors = tool.readAllStandardError();
        // A crash or kill also gives -1, so no check against 0, 1, 2 or "> 0" can pass on an
        // abnormal end.
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    }

private slots:
    // The setlist names slots 0, 2, 5 and 7: one is "[EMPTY]" and "Gone" names no library preset.
    // The tool reports three presets, and the image holds four blocks: a leading block, then one
    // per slot in slot order.
    void exportEndToEnd()
    {
        const QString library = write(
            "library.json",
            R"({ "Preset_000" : { "preset_name" : "Alpha", "preset_displayname" : "ALFA", "1_key_name" : "1KEY",
                 "key1_modline1_enable" : true, "key1_modline1_source" : "Pedal", "key1_modline1_gain" : 1.0 },
                 "Preset_001" : { "preset_name" : "Beta", "preset_displayname" : "BETA" } })");
        const QString setlist = write(
            "setlist.json", R"({ "0" : "[EMPTY]", "2" : "Beta", "5" : "Alpha", "7" : "Gone" })");
        const QString settings =
            write("settings.json", R"({ "Global" : { "global_gain" : 1.0 } })");
        QTemporaryDir home;
        QByteArray output;
        // The last argument is the export name; dump_1.syx and dump_1.c are expected directly
        // inside HOME.
        QCOMPARE(runTool({library, setlist, settings, "dump_1"}, home.path(), &output), 0);
        QVERIFY2(output.contains("presets image: 3 presets"), output.constData());

        QFile syx(home.filePath("dump_1.syx"));
        QVERIFY(syx.open(QIODevice::ReadOnly));
        const QByteArray image = syx.readAll();
        int type = 0;
        bool ok = false;
        // payloadBlocks checks every block checksum, so a corrupt export fails here before any
        // field is read.
        const auto blocks = payloadBlocks(unpackPayload(image), &type, &ok);
        QVERIFY(ok);
        QCOMPARE(blocks.size(), 4);
        QCOMPARE(blocks[0], hex("00000000000300"));
        // Slot order: Beta, Alpha, then the missing preset as an empty one.
        QCOMPARE(QByteArray(blocks[1].constData() + be16(blocks[1], 9) + be16(blocks[1], 3)),
                 QByteArray("BETA"));
        // The name is read as a zero-terminated string at the sum of the offsets stored in bytes
        // 9–10 and 3–4 of the block.
        QCOMPARE(QByteArray(blocks[2].constData() + be16(blocks[2], 9) + be16(blocks[2], 3)),
                 QByteArray("ALFA"));
        QCOMPARE(QByteArray(blocks[3].constData() + be16(blocks[3], 9) + be16(blocks[3], 3)),
                 QByteArray());
        // Header and a pool of byte 0 plus twelve empty names (scene, ten keys, nav).
        QCOMPARE(blocks[3].size(), 87 + 13);

        QFile c(home.filePath("dump_1.c"));
        QVERIFY(c.open(QIODevice::ReadOnly));
        const QByteArray text = c.readAll();
        // Exactly three arrays of that declaration are expected in the C export.
        QCOMPARE(text.count("code const unsigned char "), 3);
        QVERIFY(text.contains("standalone_settings[]={"));
    }

    // Each row gives the text that stderr must contain for the refusal.
    void refusalsFailWithTheReason_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("homeSet");
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("name leaving HOME") << "../escape" << true << QByteArray("refused");
        QTest::newRow("empty name") << "" << true << QByteArray("refused");
        QTest::newRow("HOME unset") << "dump" << false << QByteArray("HOME");
    }
    void refusalsFailWithTheReason()
    {
        QFETCH(QString, name);
        QFETCH(bool, homeSet);
        QFETCH(QByteArray, reason);
        const QString empty = write("empty.json", "{  }");
        QTemporaryDir home;
        QByteArray errors;
        // The temporary HOME is still created when HOME is unset, so the checks below have a
        // directory to inspect.
        const int status = runTool({empty, empty, empty, name}, homeSet ? home.path() : QString(),
                                   nullptr, &errors);
        // A status above zero is a normal exit with an error code; -1 (crash or timeout) and 0
        // both fail.
        QVERIFY2(status > 0, errors.constData());
        QVERIFY2(errors.contains(reason), errors.constData());
        // Nothing may be written inside HOME, and no escape.syx may appear one level above it.
        QVERIFY(QDir(home.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
        QVERIFY(!QFile::exists(QDir(home.path()).filePath("../escape.syx")));
    }

    void badInput()
    {
        const QString broken = write("broken.json", "{ \"a\" : ");
        QTemporaryDir home;
        // Unparsable JSON with the full four arguments gives exit code 1; a lone argument gives
        // exit code 2.
        QCOMPARE(runTool({broken, broken, broken, "x"}, home.path()), 1);
        QCOMPARE(runTool({broken}, home.path()), 2);
    }
};

QTEST_GUILESS_MAIN(TestSysExComposeTool)
#include "tst_sysexcompose.moc"
