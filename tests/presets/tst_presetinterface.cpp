/*
 * Tests PresetInterface directly over a library file in a per-test temporary folder that
 * ResourcePaths is pointed at. init creates that folder with its presets subfolder and sets the
 * contents override; cleanup clears the override before removing the folder. Most tests set a
 * mode, derive the path, write bytes there and call slotReadJSON. They then check the saved and
 * working libraries, the dirty, readable and write-failed signals, the warnings, and the exact
 * bytes slotWriteJSON leaves. The cases cover naming and path rules, value equality, dirty
 * tracking, unreadable or unwritable files, a failed allocation during a threaded read, and the
 * writer's layout.
 */
#include "FileSizeLimit.h"
#include "LibraryFixture.h"

#include "core/GuardedJsonFile.h"
#include "core/JsonReader.h"
#include "core/JsonWriter.h"
#include "core/ParallelParts.h"
#include "core/ResourcePaths.h"
#include "presets/PresetInterface.h"
#include "presets/PresetValues.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "FailingAllocation.h"
#include "LogCapture.h"

#include <limits>

namespace {

// Returns the marker text <missing> when the file cannot be opened, so a missing file never
// compares equal to an empty one.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// Truncates, so shorter bytes fully replace a longer earlier file.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class TestPresetInterface : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void neverShown();
    void presetStrings_data();
    void presetStrings();
    void presetCountTakesKeysWithPresetUpToTheLimit();
    void valueEquality_data();
    void valueEquality();
    void storeAndDirtySequence();
    void storeNamesItsPreset();
    void storeIntoMissingPresetStoresNothing();
    void recallSignalsInOrder();
    void setModeAloneChangesNothingElse();
    void pathRules();
    void readsMissingEmptyUnparsableAndNonObjectFiles();
    void readWithoutPresetsFolderKeepsLibraries();
    void libraryThatCannotBeOpenedIsNeverWrittenOver();
    void libraryThatCannotBeCopiedAsideIsNeverWrittenOver();
    void readReportsWhetherTheLibraryCouldBeRead();
    void aLibraryReadOutOfMemoryIsHeldAsItIs();
    void membersThatAreNotPresetsAreCountedOnce();
    void writesExactBytesAndReadsThemBack();
    void presetsInTheWritersLayoutAreHeldAsTheirText();
    void rereadReplacesLargeDivergedLibraries();
    void writeFailuresLeaveTheFile();
    void factoryLibraryWriter();

private:
    // Must match the folder init creates under the contents override, including the trailing slash
    // that the path comparisons expect.
    QString presetsDir() const { return dir->path() + "/Contents/Resources/presets/"; }
    // A library read from a file, as the program has it after start-up.
    void loadLibrary(PresetInterface &presets, const QByteArray &json);

    // Recreated by init for each test function, so no test sees another's files.
    std::unique_ptr<QTemporaryDir> dir;
};

void TestPresetInterface::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(presetsDir()));
    // Resource lookups now resolve under this folder, so the library paths below land in the
    // temporary presets folder.
    ResourcePaths::setContentsDirOverride(dir->path() + "/Contents");
}

void TestPresetInterface::cleanup()
{
    // Cleared before the folder is deleted, so nothing keeps resolving paths into it.
    ResourcePaths::setContentsDirOverride(QString());
    dir.reset();
}

void TestPresetInterface::loadLibrary(PresetInterface &presets, const QByteArray &json)
{
    // The mode decides the file name. It is set before the path is derived, so the bytes are
    // written where slotReadJSON will look.
    presets.slotSetMode("hosted");
    presets.slotUpdateJSONPath();
    writeBytes(presets.libraryPath, json);
    presets.slotReadJSON();
}

void TestPresetInterface::neverShown()
{
    QWidget window;
    // Parented to a window that is shown, yet the interface itself stays hidden.
    auto *presets = new PresetInterface(&window);
    window.show();
    QVERIFY(window.isVisible());
    QVERIFY(!presets->isVisible());
    // Before any mode or read there is no selection (-1), a null mode, no path and no default
    // preset.
    QCOMPARE(presets->currentPreset, -1);
    QVERIFY(presets->mode.isNull() && presets->libraryPath.isEmpty() &&
            presets->defaultPresetMap.isEmpty());
}

void TestPresetInterface::presetStrings_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0") << 0 << "Preset_000";
    QTest::newRow("9") << 9 << "Preset_009";
    QTest::newRow("10") << 10 << "Preset_010";
    QTest::newRow("99") << 99 << "Preset_099";
    QTest::newRow("100") << 100 << "Preset_100";
    QTest::newRow("999") << 999 << "Preset_999";
    // A number of more than three digits gives a null string.
    QTest::newRow("1000") << 1000 << QString();
    // Negative numbers are not rejected: -1 gets the same two zeros as a single digit.
    QTest::newRow("-1") << -1 << "Preset_00-1";
}

void TestPresetInterface::presetStrings()
{
    QFETCH(int, number);
    QFETCH(QString, expected);
    PresetInterface presets;
    const QString text = presets.slotGetPresetStringFromInt(number);
    QCOMPARE(text, expected);
    // QCOMPARE treats null and empty strings alike, so the null result for 1000 is checked
    // separately.
    QCOMPARE(text.isNull(), expected.isNull());
}

void TestPresetInterface::presetCountTakesKeysWithPresetUpToTheLimit()
{
    PresetInterface presets;
    QCOMPARE(presets.slotGetNumPresetsInJson(), 0);
    presets.workingLibrary.insert("Preset_000", QVariantMap());
    presets.workingLibrary.insert("Preset_001", QVariantMap());
    // Keys outside the Preset_NNN form, such as Other and the lower-case preset_lower, are not
    // counted, so the count is 2.
    presets.workingLibrary.insert("Other", QVariantMap());
    presets.workingLibrary.insert("preset_lower", QVariantMap());
    QCOMPARE(presets.slotGetNumPresetsInJson(), 2);
    for (int n = 0; n < 1000; ++n)
        presets.workingLibrary.insert(presets.slotGetPresetStringFromInt(n), QVariantMap());
    presets.workingLibrary.insert("MyPreset", QVariantMap());
    // With Preset_000 to Preset_999 present (the first two already were) and MyPreset added, the
    // count stops at 1000.
    QCOMPARE(presets.slotGetNumPresetsInJson(), 1000);
}

void TestPresetInterface::valueEquality_data()
{
    QTest::addColumn<QVariant>("working");
    QTest::addColumn<QVariant>("saved");
    QTest::addColumn<bool>("equal");
    // Numbers read from a file arrive as unsigned 64-bit, so most rows pair an editor value with
    // such a value.
    QTest::newRow("true vs file 1") << QVariant(true) << QVariant(quint64(1)) << true;
    QTest::newRow("false vs file 1") << QVariant(false) << QVariant(quint64(1)) << false;
    QTest::newRow("int 60 vs file 60") << QVariant(60) << QVariant(quint64(60)) << true;
    QTest::newRow("int 61 vs file 60") << QVariant(61) << QVariant(quint64(60)) << false;
    // No wraparound: -1 must not match the largest unsigned value it would convert to.
    QTest::newRow("int -1 vs largest unsigned")
        << QVariant(-1) << QVariant(std::numeric_limits<quint64>::max()) << false;
    QTest::newRow("negative both") << QVariant(-3) << QVariant(qint64(-3)) << true;
    QTest::newRow("real vs real") << QVariant(1.0) << QVariant(1.0) << true;
    // Two reals must match exactly; a difference of 1e-15 already makes them unequal.
    QTest::newRow("reals a hair apart") << QVariant(0.1) << QVariant(0.1 + 1e-15) << false;
    QTest::newRow("int 1 vs real 1.0") << QVariant(1) << QVariant(1.0) << true;
    // An integer against a real is expected to match despite the same 1e-15 difference.
    QTest::newRow("int 1 vs real a hair above") << QVariant(1) << QVariant(1.0 + 1e-15) << true;
    QTest::newRow("real 1.5 vs file 1") << QVariant(1.5) << QVariant(quint64(1)) << false;
    QTest::newRow("texts") << QVariant("None") << QVariant("None") << true;
    QTest::newRow("texts differ in case") << QVariant("none") << QVariant("None") << false;
    // Text that spells the number counts as equal; text that cannot be a number never does.
    QTest::newRow("text vs number it spells") << QVariant("60") << QVariant(quint64(60)) << true;
    QTest::newRow("number vs text it cannot be") << QVariant(60) << QVariant("abc") << false;
    QTest::newRow("text vs invalid") << QVariant("x") << QVariant() << false;
    // Two invalid values are equal; an invalid value against text is not.
    QTest::newRow("both invalid") << QVariant() << QVariant() << true;
}

void TestPresetInterface::valueEquality()
{
    QFETCH(QVariant, working);
    QFETCH(QVariant, saved);
    QTEST(PresetValues::equal(working, saved), "equal");
}

void TestPresetInterface::storeAndDirtySequence()
{
    PresetInterface presets;
    QSignalSpy dirty(&presets, &PresetInterface::signalPresetDirty);
    // The check reports through signalPresetDirty; an empty library is clean.
    presets.slotCheckSaveState();
    QCOMPARE(dirty.takeFirst().at(0).toBool(), false); // empty library

    loadLibrary(presets,
                R"({ "Preset_000" : { "enable" : 1, "note" : 60, "gain" : 1.0, "source" : "None" },
                             "Preset_001" : { "note" : 10 } })");
    // The recall reports the clean state, and takeFirst consumes it so each step below starts from
    // an empty spy.
    presets.slotRecallPreset(0);
    QCOMPARE(dirty.takeFirst().at(0).toBool(), false);

    struct Step
    {
        const char *name;
        QVariant value;
        bool dirty;
    };
    // Each step stores into the current preset and then checks. The expected states follow the
    // valueEquality table, and the last step adds a key the saved preset lacks.
    const Step steps[] = {
        {"enable", true, false}, // an editor's truth value over the file's 1
        {"note", 61, true},      //
        {"note", 60, false},     // back to the saved value: clean again
        {"gain", 1, false},      // an integer 1 over the real 1.0
        {"gain", 1.5, true},     //
        {"gain", 1.0, false},    //
        {"source", "Pressure Live", true},
        {"source", "None", false},
        {"new_entry", 0, true}, // not in the saved preset at all
    };
    for (const Step &step : steps) {
        presets.slotStoreValue(step.name, step.value, -1);
        QCOMPARE(dirty.size(), 0); // a store never checks by itself
        presets.slotCheckSaveState();
        QCOMPARE(dirty.size(), 1);
        QVERIFY2(dirty.takeFirst().at(0).toBool() == step.dirty, step.name);
    }
    // Stores leave the saved copy's file value alone and keep in the working copy exactly the type
    // stored, such as true rather than 1.
    QCOMPARE(presets.savedLibrary.value("Preset_000").toMap().value("note"), QVariant(quint64(60)));
    QCOMPARE(presets.workingLibrary.value("Preset_000").toMap().value("new_entry"), QVariant(0));
    QCOMPARE(presets.workingLibrary.value("Preset_000").toMap().value("enable"), QVariant(true));
}

void TestPresetInterface::storeNamesItsPreset()
{
    PresetInterface presets;
    QByteArray json = "{ ";
    // Builds six presets, Preset_000 to Preset_005, each with note 60; the last entry closes the
    // object.
    for (int n = 0; n < 6; ++n)
        json += QStringLiteral("\"Preset_00%1\" : { \"note\" : 60 }%2")
                    .arg(n)
                    .arg(n < 5 ? ", " : " }")
                    .toLatin1();
    loadLibrary(presets, json);
    const QByteArray before = fileBytes(presets.libraryPath);

    presets.slotRecallPreset(3);
    // Index -1 means the current preset, which is 3 after the recall. An explicit index edits
    // preset 5 without recalling it.
    presets.slotStoreValue("note", 1, -1);
    presets.slotStoreValue("note", 5, 5);
    QCOMPARE(presets.getPresetMap(3).value("note"), QVariant(1));
    QCOMPARE(presets.getPresetMap(5).value("note"), QVariant(5));
    // Preset 4 keeps the value read from the file (unsigned 60), and the saved copy of 3 is
    // untouched.
    QCOMPARE(presets.getPresetMap(4).value("note"), QVariant(quint64(60)));
    QCOMPARE(presets.savedLibrary.value("Preset_003").toMap().value("note"), QVariant(quint64(60)));
    QCOMPARE(presets.currentPreset, 3);
    // Stores change memory only; the file's bytes stay as loaded.
    QCOMPARE(fileBytes(presets.libraryPath), before);
    // An index with no preset gives an empty map.
    QVERIFY(presets.getPresetMap(42).isEmpty());
}

void TestPresetInterface::storeIntoMissingPresetStoresNothing()
{
    PresetInterface presets;
    loadLibrary(presets, R"({ "Preset_000" : { "note" : 60 } })");
    const PresetLibrary before = presets.workingLibrary;

    // Before any recall there is no current preset.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^WARNING: there is no preset -1 "));
    presets.slotStoreValue("note", 1, -1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^WARNING: there is no preset 7 "));
    presets.slotStoreValue("note", 1, 7);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^WARNING: there is no preset 1000 "));
    presets.slotStoreValue("note", 1, 1000);
    // Recalling a missing item still makes it current, so -1 now resolves to 2 and the store warns
    // about preset 2.
    presets.slotRecallPreset(2); // an item that does not exist
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^WARNING: there is no preset 2 "));
    presets.slotStoreValue("note", 1, -1);
    // None of the refused stores changed the library.
    QCOMPARE(presets.workingLibrary, before);
    QCOMPARE(presets.slotGetNumPresetsInJson(), 1);
}

void TestPresetInterface::recallSignalsInOrder()
{
    PresetInterface presets;
    loadLibrary(presets, R"({ "Preset_000" : { "note" : 60 }, "Preset_001" : { "note" : 61 } })");
    presets.slotRecallPreset(1);
    // Leaves preset 1 with an unsaved edit before the handlers are connected.
    presets.slotStoreValue("note", 99, -1);

    QStringList order;
    QVariantMap recalled, libraryCopy;
    bool dirtyState = false;
    connect(&presets, &PresetInterface::signalRecallPreset, this,
            [&](const QVariantMap &preset, const QVariantMap &library) {
                order << "recall";
                recalled = preset;
                libraryCopy = library;
            });
    connect(&presets, &PresetInterface::signalPresetDirty, this, [&](bool dirty) {
        order << "dirty";
        dirtyState = dirty;
    });
    // Recall emits the preset first and the dirty state after it. Its second argument is the whole
    // working library, including preset 1's unsaved edit.
    presets.slotRecallPreset(0);
    QCOMPARE(order, (QStringList{"recall", "dirty"}));
    QCOMPARE(recalled.value("note"), QVariant(quint64(60)));
    QCOMPARE(libraryCopy.value("Preset_001").toMap().value("note"), QVariant(99));
    QVERIFY(!dirtyState);
    QCOMPARE(presets.currentPreset, 0);

    order.clear();
    // Back on preset 1, the unsaved edit makes it dirty.
    presets.slotRecallPreset(1);
    QCOMPARE(order, (QStringList{"recall", "dirty"}));
    QVERIFY(dirtyState);

    order.clear();
    presets.slotRecallPreset(-1); // a menu without a selection
    QCOMPARE(order, (QStringList{"recall", "dirty"}));
    // No selection gives an empty preset, a clean state and current index -1.
    QVERIFY(recalled.isEmpty());
    QVERIFY(!dirtyState);
    QCOMPARE(presets.currentPreset, -1);
}

void TestPresetInterface::setModeAloneChangesNothingElse()
{
    PresetInterface presets;
    loadLibrary(presets, R"({ "Preset_000" : { "note" : 60 } })");
    const QString path = presets.libraryPath;
    // Setting the mode neither derives a new path nor rereads, so the loaded path and library stay
    // until those are called.
    presets.slotSetMode("standalone");
    QCOMPARE(presets.mode, QStringLiteral("standalone"));
    QCOMPARE(presets.libraryPath, path);
    QCOMPARE(presets.workingLibrary.size(), 1);
}

void TestPresetInterface::pathRules()
{
    PresetInterface presets;
    presets.slotUpdateJSONPath(); // no mode yet
    QVERIFY(presets.libraryPath.endsWith("/Contents/Resources/presets/trevaskoadvanced.json"));
    presets.slotSetMode("hosted");
    presets.slotUpdateJSONPath();
    QCOMPARE(presets.libraryPath, presetsDir() + "hosted_trevaskoadvanced.json");
    // Mode names are case-sensitive: Hosted is not hosted and gets the unprefixed file, as
    // standalone does.
    presets.slotSetMode("Hosted");
    presets.slotUpdateJSONPath();
    QCOMPARE(presets.libraryPath, presetsDir() + "trevaskoadvanced.json");
    presets.slotSetMode("standalone");
    presets.slotUpdateJSONPath();
    QCOMPARE(presets.libraryPath, presetsDir() + "trevaskoadvanced.json");

    // Without the override the user's data folder, wherever the bundle is
    // (the application directory less five characters).
    ResourcePaths::setContentsDirOverride(QString());
    // With the override cleared, the path comes from the writable generic data location instead.
    presets.slotUpdateJSONPath();
    QCOMPARE(presets.libraryPath,
             QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                 "/TrevaskoAdvancedEditor/presets/trevaskoadvanced.json");
    // For an application folder ending in /Contents/MacOS, chopping five characters leaves a path
    // ending in /Contents/.
    QString contents = QCoreApplication::applicationDirPath();
    contents.chop(5);
    QCOMPARE(ResourcePaths::bundlePresetsDir(), contents + "Resources/presets/");
}

void TestPresetInterface::readsMissingEmptyUnparsableAndNonObjectFiles()
{
    PresetInterface presets;
    presets.slotSetMode("hosted");
    presets.slotUpdateJSONPath();
    const QString path = presets.libraryPath;
    // Sets stale contents and selection 4 before each read. This shows that every read replaces
    // both libraries while leaving the selection alone.
    auto fill = [&] {
        presets.savedLibrary.insert("Preset_000", QVariantMap{{"a", 1}});
        presets.workingLibrary = presets.savedLibrary;
        presets.currentPreset = 4;
    };

    fill();
    presets.slotReadJSON(); // missing: created empty
    QVERIFY(QFile::exists(path));
    QCOMPARE(QFileInfo(path).size(), 0);
    QVERIFY(presets.savedLibrary.isEmpty() && presets.workingLibrary.isEmpty());
    QCOMPARE(presets.currentPreset, 4);

    fill();
    presets.slotReadJSON(); // empty: no copy aside
    QVERIFY(presets.savedLibrary.isEmpty() && presets.workingLibrary.isEmpty());
    QVERIFY(!QFile::exists(path + ".unreadable"));

    const QByteArray broken = R"({ "Preset_000" : { "note" : 6)";
    writeBytes(path, broken);
    fill();
    // A file that does not parse is copied aside to .unreadable with a warning, and the read
    // starts empty.
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression("^WARNING: .*hosted_trevaskoadvanced\\.json\\.unreadable"));
    presets.slotReadJSON();
    QVERIFY(presets.savedLibrary.isEmpty() && presets.workingLibrary.isEmpty());
    QCOMPARE(fileBytes(path + ".unreadable"), broken);

    writeBytes(path, "[ 1, 2 ]");
    fill();
    // The first copy is kept, so the next unreadable file, an array rather than an object, goes to
    // .unreadable.2.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^WARNING: .*\\.unreadable\\.2"));
    presets.slotReadJSON();
    QVERIFY(presets.savedLibrary.isEmpty() && presets.workingLibrary.isEmpty());
    QCOMPARE(fileBytes(path + ".unreadable"), broken);
    QCOMPARE(fileBytes(path + ".unreadable.2"), QByteArray("[ 1, 2 ]"));

    // Whatever the presets hold is read unchanged, other keys included.
    writeBytes(path,
               R"({"Other":{"x":"y"},"Preset_000":{"gain":2,"name":"caf\u00e9","flag":false}})");
    presets.slotReadJSON();
    QCOMPARE(presets.savedLibrary, presets.workingLibrary);
    QCOMPARE(presets.savedLibrary.keys(), (QStringList{"Other", "Preset_000"}));
    const QVariantMap preset = presets.getPresetMap(0);
    QCOMPARE(preset.value("gain"), QVariant(quint64(2)));
    QCOMPARE(preset.value("name"), QVariant(QString::fromUtf8("caf\u00e9")));
    QCOMPARE(preset.value("flag"), QVariant(false));
    QCOMPARE(presets.currentPreset, 4);
}

void TestPresetInterface::readWithoutPresetsFolderKeepsLibraries()
{
    PresetInterface presets;
    // Contents override pointed at a folder that does not exist.
    ResourcePaths::setContentsDirOverride(dir->path() + "/NoSuchContents");
    presets.slotSetMode("hosted");
    presets.slotUpdateJSONPath();
    presets.savedLibrary.insert("Preset_000", QVariantMap{{"a", 1}});
    presets.workingLibrary = presets.savedLibrary;
    QTest::ignoreMessage(QtDebugMsg, "WARNNG: Trevasko Advanced Editor JSON Not Found");
    // The read finds no presets folder: it logs a debug line, creates no file and leaves both
    // libraries as they were.
    presets.slotReadJSON();
    QCOMPARE(presets.savedLibrary.size(), 1);
    QCOMPARE(presets.workingLibrary.size(), 1);
    QVERIFY(!QFile::exists(presets.libraryPath));
}

void TestPresetInterface::libraryThatCannotBeOpenedIsNeverWrittenOver()
{
    PresetInterface presets;
    presets.slotSetMode("hosted");
    presets.slotUpdateJSONPath();
    // Something stands at the library's path that cannot be opened as a
    // file; the other mode's presets are still in memory.
    QVERIFY(QDir().mkpath(presets.libraryPath));
    presets.savedLibrary.insert("Preset_000", QVariantMap{{"a", 1}});
    presets.workingLibrary = presets.savedLibrary;
    QTest::ignoreMessage(QtDebugMsg, "WARNNG: Trevasko Advanced Editor JSON Not Found");
    // The read fails on the directory and keeps the libraries in memory.
    presets.slotReadJSON();

    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^WARNING: .* could not be read, so it is not "
                                            "written over$"));
    QSignalSpy failures(&presets, &PresetInterface::signalWriteFailed);
    // A library that could not be read is not written over. The write is refused, the directory is
    // left, and signalWriteFailed carries the path and the reason once.
    presets.slotWriteJSON(presets.savedLibrary);
    QVERIFY(QFileInfo(presets.libraryPath).isDir());
    QCOMPARE(failures.count(), 1);
    QCOMPARE(failures.at(0),
             (QVariantList{presets.libraryPath, "it could not be read, so it is not written over"}));

    // Once the path reads again, saving works again.
    QVERIFY(QDir(presets.libraryPath).removeRecursively());
    // A successful read lifts the refusal, and the write then produces the writer's one-line
    // layout.
    presets.slotReadJSON();
    presets.slotWriteJSON(QVariantMap{{"Preset_000", QVariantMap{{"a", 2}}}});
    QCOMPARE(fileBytes(presets.libraryPath), QByteArray("{ \"Preset_000\" : { \"a\" : 2 } }"));
}

void TestPresetInterface::libraryThatCannotBeCopiedAsideIsNeverWrittenOver()
{
    PresetInterface presets;
    presets.slotSetMode("hosted");
    presets.slotUpdateJSONPath();
    // An unparseable file of more than 256 KiB: the key followed by 262144 opening brackets.
    const QByteArray broken = "{ \"Preset_000\" : " + QByteArray(256 * 1024, '[');
    writeBytes(presets.libraryPath, broken);
    {
        // No room for a copy of it, room enough for a small library.
        FileSizeLimit limit(128 * 1024);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^WARNING: .* could not be copied aside"));
        // The copy aside would exceed the 128 KiB limit, so the read warns and starts empty.
        presets.slotReadJSON();
        QVERIFY(presets.savedLibrary.isEmpty());
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^WARNING: .* could not be read, so it is not "
                                                "written over$"));
        // The file could be neither read nor kept aside, so the write is refused. The bytes are
        // checked after the limit is lifted at the end of the block.
        presets.slotWriteJSON(QVariantMap{{"Preset_000", QVariantMap{{"a", 1}}}});
    }
    QCOMPARE(fileBytes(presets.libraryPath), broken);
}

void TestPresetInterface::readReportsWhetherTheLibraryCouldBeRead()
{
    PresetInterface presets;
    presets.slotSetMode("standalone");
    presets.slotUpdateJSONPath();
    QSignalSpy readable(&presets, &PresetInterface::signalLibraryReadable);
    // What one read reports, once.
    auto readOnce = [&] {
        readable.clear();
        presets.slotReadJSON();
        QVariantList reported;
        for (const QList<QVariant> &signal : std::as_const(readable))
            reported.append(signal.at(0));
        return reported;
    };
    const QVariantList yes{true};
    const QVariantList no{false};
    QCOMPARE(readOnce(), yes); // missing: created empty
    QCOMPARE(readOnce(), yes); // empty
    writeBytes(presets.libraryPath, "{ \"Preset_000\" : ");
    // An unfinished object is copied aside and reported unreadable.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^WARNING: .*copied to"));
    QCOMPARE(readOnce(), no); // kept aside, starts empty
    writeBytes(presets.libraryPath, "{  }");
    QCOMPARE(readOnce(), yes);
    QVERIFY(QFile::remove(presets.libraryPath));
    // A directory at the path makes the next read unable to open it.
    QVERIFY(QDir().mkpath(presets.libraryPath));
    QTest::ignoreMessage(QtDebugMsg, "WARNNG: Trevasko Advanced Editor JSON Not Found");
    QCOMPARE(readOnce(), no); // cannot be opened
}

// Memory runs out on a thread parsing a large library: the program goes on
// with an empty library, its setlist held, and never writes over the file.
void TestPresetInterface::aLibraryReadOutOfMemoryIsHeldAsItIs()
{
    if (ParallelParts::cores() < 2)
        QSKIP("a single core reads a large library on one thread");
    PresetInterface presets;
    presets.slotSetMode("hosted");
    presets.slotUpdateJSONPath();
    QVariantMap library;
    // 400 presets with 3000-character names give a text of more than 1.2 million bytes, the large
    // library this test needs.
    for (int n = 0; n < 400; ++n)
        library.insert(presets.slotGetPresetStringFromInt(n),
                       QVariantMap{{"preset_name", QString(3000, 'x')}, {"value", n}});
    const QByteArray text = JsonWriter().serialize(library);
    writeBytes(presets.libraryPath, text);
    // A thread starting allocates before it runs any part of the read.
    ParallelParts::run(ParallelParts::cores(), [](size_t) { QThread::msleep(20); });
    QSignalSpy readable(&presets, &PresetInterface::signalLibraryReadable);
    LogCapture log;
    // Armed just around the read and disarmed right after, so the test's own later allocations
    // succeed. failed() then proves the read hit the failure.
    FailingAllocation::failNextOnOtherThread();
    presets.slotReadJSON();
    FailingAllocation::disarm();
    QVERIFY(FailingAllocation::failed());
    // One report of an unreadable library, and both libraries are empty.
    QCOMPARE(readable.size(), 1);
    QCOMPARE(readable.at(0).at(0).toBool(), false);
    QVERIFY(presets.savedLibrary.isEmpty());
    QVERIFY(presets.workingLibrary.isEmpty());

    // The write is refused: the file keeps the original text, and the folder holds no copy aside
    // or any other file.
    presets.slotWriteJSON(QVariantMap{{"Preset_000", QVariantMap{{"a", 1}}}});
    QCOMPARE(fileBytes(presets.libraryPath), text);
    QCOMPARE(QDir(presetsDir()).entryList(QDir::Files),
             QStringList{QFileInfo(presets.libraryPath).fileName()});
    // Exactly two warnings, in order: the read's explanation, then the held-file warning
    // GuardedJsonFile gives for this path.
    QCOMPARE(log.warnings(),
             (QStringList{QStringLiteral("WARNING: %1 could not be read: there was not memory "
                                         "enough for it; it is left as it is and not written "
                                         "over")
                              .arg(presets.libraryPath),
                          GuardedJsonFile::heldWarning(presets.libraryPath)}));
}

// Members that are not presets are kept and written back; each read says
// how many there are, in one line, and a library without any says nothing.
void TestPresetInterface::membersThatAreNotPresetsAreCountedOnce()
{
    PresetInterface presets;
    LogCapture log;
    const QVariantMap preset{{"preset_name", "A"}};
    // Three members are not presets: Presets, Preset_1000 beyond the three-digit range, and note.
    loadLibrary(presets, JsonWriter().serialize(QVariantMap{{"Preset_000", preset},
                                                            {"Preset_001", preset},
                                                            {"Presets", 1},
                                                            {"Preset_1000", preset},
                                                            {"note", "x"}}));
    // Only the two well-formed presets count.
    QCOMPARE(presets.slotGetNumPresetsInJson(), 2);
    // One warning line with the total, not one line per member.
    QCOMPARE(log.warnings(),
             QStringList{QStringLiteral("WARNING: %1 holds 3 members that are not presets; "
                                        "they are kept and written back as they are")
                             .arg(presets.libraryPath)});
    // Writing the saved library back keeps the non-preset members.
    presets.slotWriteJSON(presets.savedLibrary);
    QVERIFY(fileBytes(presets.libraryPath).contains("\"note\" : \"x\""));

    log.clear();
    // A library of presets alone logs nothing.
    loadLibrary(presets, JsonWriter().serialize(QVariantMap{{"Preset_000", preset}}));
    QCOMPARE(log.warnings(), QStringList());
}

void TestPresetInterface::writesExactBytesAndReadsThemBack()
{
    PresetInterface presets;
    presets.slotSetMode("standalone");
    presets.slotUpdateJSONPath();

    // An empty library is written as braces around two spaces.
    presets.slotWriteJSON(QVariantMap());
    QCOMPARE(fileBytes(presets.libraryPath), QByteArray("{  }"));
    presets.slotReadJSON();
    QVERIFY(presets.savedLibrary.isEmpty());

    QVariantMap preset{{"gain", 1.0}, {"half", 0.5},    {"long", 1.23456789},
                       {"note", 60},  {"enable", true}, {"name", QString::fromUtf8("\u00e9")}};
    presets.slotWriteJSON(QVariantMap{{"Preset_000", preset}});
    const QByteArray expected =
        R"({ "Preset_000" : { "enable" : true, "gain" : 1.0, "half" : 0.5, )"
        R"("long" : 1.23457, "name" : "\u00e9", "note" : 60 } })";
    QCOMPARE(fileBytes(presets.libraryPath), expected);

    presets.slotReadJSON();
    QCOMPARE(presets.savedLibrary, presets.workingLibrary);
    const QVariantMap back = presets.getPresetMap(0);
    // A written real comes back as a double even when whole, while integers come back unsigned.
    QCOMPARE(back.value("gain").metaType().id(), QMetaType::Double);
    QCOMPARE(back.value("gain").toDouble(), 1.0);
    QCOMPARE(back.value("note"), QVariant(quint64(60)));
    QCOMPARE(back.value("enable"), QVariant(true));
    QCOMPARE(back.value("name"), QVariant(QString::fromUtf8("\u00e9")));

    // A shorter second write leaves nothing of the first.
    presets.slotWriteJSON(QVariantMap{{"Preset_000", QVariantMap{{"a", 1}}}});
    QCOMPARE(fileBytes(presets.libraryPath), QByteArray(R"({ "Preset_000" : { "a" : 1 } })"));
}

// A preset whose text is the writer's is held as that text and written back
// as it is, whether it is a preset or a member that is not one; one edited by
// hand (spacing, order, escapes, reals) is held as its entries and written in
// the writer's layout. Saved after one edit, the file
// is what the writer writes for the whole library read from it.
void TestPresetInterface::presetsInTheWritersLayoutAreHeldAsTheirText()
{
    const JsonWriter writer;
    const QByteArray zero = writer.serialize(
        QVariantMap{{"preset_name", "Zero"}, {"gain", 0.5}, {"note", 60}, {"on", true}});
    const QByteArray four =
        writer.serialize(QVariantMap{{"preset_name", QString::fromUtf8("F\u00f6ur \"4\"")},
                                     {"gain", 2.0},
                                     {"list", QVariantList{1, "a"}}});
    const QByteArray text =
        "{\n  \"Preset_002\" : {\"note\":62, \"preset_name\":\"Two\"},\n"
        "  \"Preset_000\" : " +
        zero +
        ",\n"
        "  \"Preset_001\" : { \"preset_name\" : \"One\", \"gain\" : 1.50 },\n"
        "  \"Preset_003\" : { \"name\" : \"caf\\u00E9\", \"preset_name\" : \"Thr\\u0065e\" },\n"
        "  \"Preset_004\" : " +
        four +
        ",\n"
        "  \"Other\" : { \"b\" : 1 }\n}\n";
    PresetInterface presets;
    // The warning is for Other, the one member that is not a preset.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^WARNING: .* not presets"));
    loadLibrary(presets, text);

    const auto held = QMetaType::fromType<HeldPreset>();
    // Only text matching the writer's output is held as a HeldPreset, in both copies; the
    // hand-edited presets are expanded.
    for (const auto &[key, isHeld] : {std::pair{"Preset_000", true},
                                      {"Preset_001", false},
                                      {"Preset_002", false},
                                      {"Preset_003", false},
                                      {"Preset_004", true},
                                      {"Other", true}}) {
        QCOMPARE(presets.savedLibrary.value(key).metaType() == held, isHeld);
        QCOMPARE(presets.workingLibrary.value(key).metaType() == held, isHeld);
    }
    // Menu names come in key order, decoded from held and expanded presets alike.
    presets.slotPopulatePresetMenu();
    QCOMPARE(presets.presetNames(),
             QStringList({"Zero", "One", "Two", "Three", QString::fromUtf8("F\u00f6ur \"4\"")}));
    // A recall gives what the reader reads, as for any preset.
    const QVariantMap read = JsonReader().parse(text).toMap();
    for (int n = 0; n < 5; ++n)
        QCOMPARE(presets.getPresetMap(n), read.value(LibraryFixture::presetString(n)).toMap());
    QCOMPARE(presets.getPresetMap(0).value("note"), QVariant(quint64(60)));
    // Holding a preset as text does not by itself make it unsaved.
    QVERIFY(!presets.hasUnsavedPresets());

    presets.slotRecallPreset(4);
    presets.slotStoreValue("gain", 0.75, -1);
    QVERIFY(presets.hasUnsavedPresets());
    // The edit went to the working copy; the saved copy stays held text until the save.
    QCOMPARE(presets.savedLibrary.value("Preset_004").metaType(), held);
    presets.slotSavePreset();
    QVERIFY(!presets.hasUnsavedPresets());

    QVariantMap expected = read;
    QVariantMap edited = expected.value("Preset_004").toMap();
    edited.insert("gain", 0.75);
    expected.insert("Preset_004", edited);
    // The file is the writer's serialization of the whole library as read, with only the edited
    // gain changed. So the hand-edited presets come out in the writer's layout.
    QCOMPARE(fileBytes(presets.libraryPath), writer.serialize(expected));
    // The save expanded none of the others, and the preset saved is held as
    // its text again.
    for (const char *key : {"Preset_000", "Preset_004"}) {
        QCOMPARE(presets.savedLibrary.value(key).metaType(), held);
        QCOMPARE(presets.workingLibrary.value(key).metaType(), held);
    }
    QCOMPARE(presets.getPresetMap(4), edited);
}

void TestPresetInterface::rereadReplacesLargeDivergedLibraries()
{
    QVariantMap library;
    // 120 presets of 50 unsigned entries each, 6000 values in all.
    for (int n = 0; n < 120; ++n) {
        QVariantMap preset;
        for (int entry = 0; entry < 50; ++entry)
            preset.insert(QStringLiteral("entry_%1").arg(entry), quint64(n * entry));
        library.insert(PresetInterface().slotGetPresetStringFromInt(n), preset);
    }
    PresetInterface presets;
    loadLibrary(presets, JsonWriter().serialize(library));
    QCOMPARE(expandedLibrary(presets.savedLibrary), library);

    // Working and saved copies that no longer match, and a preset held
    // elsewhere, as the editor holds the one it shows.
    presets.slotStoreValue("entry_3", quint64(999), 5);
    presets.workingLibrary.insert("Working only", QVariantMap{{"a", quint64(1)}});
    presets.savedLibrary.insert("Saved only", QVariantMap{{"b", quint64(2)}});
    const QVariantMap shown = presets.getPresetMap(7);

    // The reread replaces both copies with the file's contents. This drops the store into preset 5
    // and the keys that only one copy had.
    presets.slotReadJSON();
    QCOMPARE(expandedLibrary(presets.savedLibrary), library);
    QCOMPARE(expandedLibrary(presets.workingLibrary), library);
    // A map taken before the reread keeps the values it had.
    QCOMPARE(shown, library.value("Preset_007").toMap());
}

void TestPresetInterface::writeFailuresLeaveTheFile()
{
    PresetInterface presets;
    presets.slotSetMode("hosted");
    presets.slotUpdateJSONPath();
    QSignalSpy failures(&presets, &PresetInterface::signalWriteFailed);
    // A first good write sets the bytes that the failures below must leave in place.
    presets.slotWriteJSON(QVariantMap{{"Preset_000", QVariantMap{{"a", 1}}}});
    const QByteArray before = fileBytes(presets.libraryPath);
    QCOMPARE(failures.count(), 0);

    // Each failure names the file and why, for the window to show.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^WARNING: .* was not written"));
    // Infinity has no JSON form, so the write fails without changing the file, and the signal
    // gives the path and the reason.
    presets.slotWriteJSON(QVariantMap{{"Preset_000", QVariantMap{{"gain", qInf()}}}});
    QCOMPARE(fileBytes(presets.libraryPath), before);
    QCOMPARE(failures.count(), 1);
    QCOMPARE(failures.at(0).at(0).toString(), presets.libraryPath);
    QVERIFY(failures.at(0).at(1).toString().contains("no file can carry"));

    // Pointing the resources at a missing folder makes the file impossible to open for writing.
    ResourcePaths::setContentsDirOverride(dir->path() + "/NoSuchContents");
    presets.slotUpdateJSONPath();
    QTest::ignoreMessage(QtDebugMsg, "Trevasko Advanced Editor JSON Not Found");
    presets.slotWriteJSON(QVariantMap());
    // Nothing is created, and the second failure's reason starts with the open error.
    QVERIFY(!QFile::exists(presets.libraryPath));
    QCOMPARE(failures.count(), 2);
    QCOMPARE(failures.at(1).at(0).toString(), presets.libraryPath);
    QVERIFY2(failures.at(1).at(1).toString().startsWith("it could not be opened for writing ("),
             qPrintable(failures.at(1).at(1).toString()));
}

void TestPresetInterface::factoryLibraryWriter()
{
    const QString previous = QDir::currentPath();
    // The writer uses paths relative to the current folder. So the test moves into the temporary
    // folder and restores the previous one before the comparisons below.
    QVERIFY(QDir::setCurrent(dir->path()));
    PresetInterface presets;
    presets.workingLibrary.insert("Preset_000", QVariantMap{{"mine", 1}});

    // Without a presets folder both writes fail, each with its path.
    QTest::ignoreMessage(
        QtDebugMsg, "\"Trevasko Advanced Editor JSON Not Found: ./presets/trevaskoadvanced.json\"");
    QTest::ignoreMessage(
        QtDebugMsg,
        "\"Trevasko Advanced Editor JSON Not Found: ./presets/hosted_trevaskoadvanced.json\"");
    // Without ./presets both writes fail, one debug line each: standalone first, then hosted.
    presets.writeDefualtJSON();

    QVERIFY(QDir().mkpath("presets"));
    presets.savedLibrary.clear();
    // With the folder in place, both files are written.
    presets.writeDefualtJSON();
    QVERIFY(QDir::setCurrent(previous));

    // The path is left at the hosted file, written second, and the default preset has the hosted
    // size.
    QCOMPARE(presets.libraryPath, QStringLiteral("./presets/hosted_trevaskoadvanced.json"));
    QCOMPARE(presets.defaultPresetMap.size(), 1641);
    // The working library is untouched; the saved library becomes the ten presets written.
    QCOMPARE(presets.workingLibrary.size(), 1);
    QCOMPARE(presets.savedLibrary.size(), 10);

    // Each file holds Preset_000 to Preset_009, each preset at its mode's full size (1410
    // standalone, 1641 hosted), on a single line.
    for (const bool hosted : {false, true}) {
        const QByteArray bytes = fileBytes(dir->filePath(
            hosted ? "presets/hosted_trevaskoadvanced.json" : "presets/trevaskoadvanced.json"));
        const QVariantMap library = JsonReader().parse(bytes).toMap();
        QCOMPARE(library.keys().size(), 10);
        QCOMPARE(library.firstKey(), QStringLiteral("Preset_000"));
        QCOMPARE(library.lastKey(), QStringLiteral("Preset_009"));
        for (const QVariant &preset : library)
            QCOMPARE(preset.toMap().size(), hosted ? 1641 : 1410);
        QVERIFY(!bytes.contains('\n'));
    }
}

// Expands to a main that runs every private slot of the class as a test, with init and cleanup
// around each.
QTEST_MAIN(TestPresetInterface)
#include "tst_presetinterface.moc"
