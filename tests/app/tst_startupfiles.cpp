// Start-up with the files the program keeps: all present, and each one
// missing or unreadable in turn. The window comes up every time, reads
// what it can, and when it closes nothing the user had is lost: every file
// holds what it held, or its unreadable content is kept aside.

#include "app/AppLook.h"
#include "app/EditorApplication.h"
#include "app/MainWindow.h"
#include "core/EngineServices.h"
#include "core/JsonReader.h"
#include "core/ResourcePaths.h"
#include "core/TimerService.h"
#include "midi/InProcessMidiServices.h"
#include "presets/PresetInterface.h"
#include "settings/FactorySettings.h"

#include "../presets/LibraryFixture.h"
#include "LogCapture.h"
#include "SimulatedDevice.h"
#include "WindowRig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// The brightest pixel of a widget as its window paints it: its text and
// border on the dark form.
int brightestInk(QWidget *window, QWidget *widget)
{
    const QImage image =
        window->grab(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size())).toImage();
    int best = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            best = qMax(best, qGray(image.pixel(x, y)));
    }
    return best;
}

// The files, relative to the bundle's Contents folder, whose Resources
// folder is the user's data folder too while only the bundle is pointed
// elsewhere.
const char *const kHostedLibrary = "Resources/presets/hosted_trevaskoadvanced.json";
const char *const kStandaloneLibrary = "Resources/presets/trevaskoadvanced.json";
const char *const kHostedSetlist = "Resources/presets/hosted_setlist.json";
const char *const kStandaloneSetlist = "Resources/presets/setlist.json";
const char *const kSettings = "Resources/presets/settings.json";
const char *const kFirmware = "Resources/Trevasko.syx";
const char *const kPedalTable = "Resources/pedalTable.txt";

const QByteArray kGarbage = "{\"Preset_000\": {\"preset_name\": [broken";

QByteArray jsonOf(const QVariant &content)
{
    return JsonWriter().serialize(content);
}

// Every file as the build and the user leave it.
QMap<QString, QByteArray> presentFiles()
{
    QByteArray pedal;
    for (int v = 0; v < 128; v += 4)
        pedal.append(char(v == 12 ? 11 : v));
    return {
        {kHostedLibrary,
         jsonOf(libraryOf({factoryPreset(QStringLiteral("hosted"), QStringLiteral("Mine")),
                           factoryPreset(QStringLiteral("hosted"), QStringLiteral("Yours"))}))},
        {kStandaloneLibrary,
         jsonOf(libraryOf({factoryPreset(QStringLiteral("standalone"), QStringLiteral("Solo"))}))},
        {kHostedSetlist, jsonOf(setlistOf({QStringLiteral("Yours")}))},
        {kStandaloneSetlist, jsonOf(setlistOf({QStringLiteral("Solo")}))},
        {kSettings, jsonOf(FactorySettings::document())},
        {kFirmware, firmwareFile(kBuild, kVersion)},
        {kPedalTable, pedal},
    };
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Where the content of a file the program could not read survives: in
// place, or in the copy kept aside.
bool survives(const QString &path, const QByteArray &content)
{
    if (contentOf(path) == content)
        return true;
    const QDir dir = QFileInfo(path).dir();
    const QStringList copies =
        dir.entryList({QFileInfo(path).fileName() + QStringLiteral(".unreadable*")}, QDir::Files);
    return std::any_of(copies.begin(), copies.end(), [&](const QString &copy) {
        return contentOf(dir.filePath(copy)) == content;
    });
}

// Writes the named files of presentFiles() into the bundle.
bool writePresentFiles(const Bundle &bundle, std::initializer_list<const char *> names)
{
    const QMap<QString, QByteArray> files = presentFiles();
    for (const char *name : names) {
        QFile out(bundle.filePath(QLatin1String(name)));
        if (!out.open(QIODevice::WriteOnly) || out.write(files[name]) != files[name].size())
            return false;
    }
    return true;
}

// Keeps every paint from a window, as a window started minimised or on a
// workspace out of view gets none.
class PaintEater : public QObject
{
public:
    explicit PaintEater(QWidget &window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        return event->type() == QEvent::Paint;
    }
};

// Closes a window right after its first paint: the close is queued as the
// paint arrives, ahead of whatever the window queues as it sees the paint.
class CloseOnFirstPaint : public QObject
{
public:
    explicit CloseOnFirstPaint(QWidget &window)
        : m_window(window)
    {
        m_window.installEventFilter(this);
    }
    bool closed = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_queued && watched == &m_window && event->type() == QEvent::Paint) {
            m_queued = true;
            QMetaObject::invokeMethod(
                this, [this] { closed = m_window.close(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget &m_window;
    bool m_queued = false;
};

} // namespace

class TestStartUpFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { AppLook::apply(); }
    void cleanup() { ResourcePaths::setContentsDirOverride(QString()); }

    void windowComesUpAndNothingIsLost_data();
    void windowComesUpAndNothingIsLost();
    void libraryAndDeviceFollowTheFirstPaint();
    void windowClosedBeforeItsLibraryReadsNothing();
    void aWindowNeverPaintedStartsUpAndADevicePluggedMeanwhileWaits();
};

void TestStartUpFiles::windowComesUpAndNothingIsLost_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("state"); // "present", "missing" or "unreadable"

    // Files that do not touch each other share a row: a window costs
    // seconds. The two modes' files are read apart, so each row holds one
    // of each mode's.
    const QList<std::pair<const char *, QStringList>> groups{
        {"libraries", {kHostedLibrary, kStandaloneLibrary}},
        {"setlists", {kHostedSetlist, kStandaloneSetlist}},
        {"settings, firmware and pedal table", {kSettings, kFirmware, kPedalTable}},
    };
    QTest::newRow("all present") << QStringList() << "present";
    for (const auto &[name, files] : groups) {
        QTest::addRow("%s missing", name) << files << "missing";
        QTest::addRow("%s unreadable", name) << files << "unreadable";
    }
}

void TestStartUpFiles::windowComesUpAndNothingIsLost()
{
    QFETCH(QStringList, files);
    QFETCH(QString, state);

    QTemporaryDir dir;
    const QDir root(dir.path());
    root.mkpath(QStringLiteral("Contents/Resources/presets"));
    const auto pathOf = [&](const QString &name) {
        return root.filePath(QStringLiteral("Contents/") + name);
    };
    const QMap<QString, QByteArray> present = presentFiles();
    QMap<QString, QByteArray> before = present;
    for (const QString &file : files) {
        if (state == QLatin1String("missing")) {
            before.remove(file);
        } else if (file == QLatin1String(kPedalTable)) {
            // The pedal table is raw bytes, any of which read: a folder in
            // its place is what cannot be read.
            before.remove(file);
            root.mkpath(pathOf(file));
        } else {
            before[file] = file == QLatin1String(kFirmware) ? QByteArray("no firmware") : kGarbage;
        }
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        QFile out(pathOf(it.key()));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(it.value());
    }
    // What a save cut short during its commit leaves beside each file the
    // program writes, and a file of a name it never gives.
    const auto leftoverOf = [&](const QString &file) {
        return pathOf(file) + QStringLiteral(".trevasko-save-QsFkWz");
    };
    const auto lookAlikeOf = [&](const QString &file) {
        return pathOf(file) + QStringLiteral(".backup");
    };
    QStringList written = present.keys();
    written.removeOne(QLatin1String(kFirmware));
    for (const QString &file : std::as_const(written)) {
        for (const QString &extra : {leftoverOf(file), lookAlikeOf(file)}) {
            QFile out(extra);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(present[file]);
        }
    }
    ResourcePaths::setContentsDirOverride(root.filePath(QStringLiteral("Contents")));

    {
        ManualTimerService clock;
        InProcessMidiServices midi;
        SimulatedDevice device(midi);
        device.plug();
        {
            EditorApplication editor(midi, EngineServices::singleThreaded(clock));
            MainWindow &window = editor.window();
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QCOMPARE(editor.mode(), QStringLiteral("hosted"));
            auto *presetMenu = window.findChild<QComboBox *>(QStringLiteral("presetmenu"));
            const bool libraryRead = before.value(kHostedLibrary) == present[kHostedLibrary];
            QCOMPARE(presetMenu->count(), libraryRead ? 2 : 0);
            // Standalone and back, reading the other mode's files too.
            editor.slotSetMode(QString(trevasko::kStandaloneMode));
            QCOMPARE(presetMenu->count(),
                     before.value(kStandaloneLibrary) == present[kStandaloneLibrary] ? 1 : 0);
            clock.advance(100);
            QCoreApplication::processEvents();
            editor.slotSetMode(QString(trevasko::kHostedMode));
            clock.advance(1000);
            midi.waitForDeliveries();
            QCoreApplication::processEvents();
        }
        device.unplug();
    }

    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(survives(pathOf(it.key()), it.value()), qPrintable(it.key()));
    // The leftovers went as the files were read, whatever became of them.
    for (const QString &file : std::as_const(written)) {
        QVERIFY2(!QFile::exists(leftoverOf(file)), qPrintable(file));
        QVERIFY2(QFile::exists(lookAlikeOf(file)), qPrintable(file));
    }
}

// As main() starts the window: shown first, with nothing to edit and no
// device listened to, the form dimmed and saying no device is connected,
// then the library read, its first preset recalled and the device listened
// to once the window has been painted.
void TestStartUpFiles::libraryAndDeviceFollowTheFirstPaint()
{
    Bundle bundle;
    QVERIFY(writePresentFiles(bundle, {kHostedLibrary, kHostedSetlist, kSettings}));
    LogCapture log;
    ManualTimerService clock;
    InProcessMidiServices midi;
    SimulatedDevice device(midi);
    device.plug();
    const auto settle = [&] {
        for (int i = 0; i < 3; ++i) {
            clock.advance(1000);
            midi.waitForDeliveries();
            QCoreApplication::processEvents();
        }
    };
    {
        EditorApplication editor(midi, EngineServices::singleThreaded(clock),
                                 EditorApplication::StartUp::LibraryAfterFirstPaint);
        MainWindow &window = editor.window();
        QSignalSpy startedUp(&editor, &EditorApplication::signalStartedUp);
        auto *presetMenu = window.findChild<QComboBox *>(QStringLiteral("presetmenu"));
        settle();
        QVERIFY(!editor.isStartedUp());
        QCOMPARE(presetMenu->count(), 0);
        QVERIFY(!presetMenu->isEnabled());
        QVERIFY(!window.menuBar()->isEnabled());
        // The first frame shows what holds, not the form's design texts,
        // and the disabled form looks disabled.
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("connectedLabel"))->text(),
                 QStringLiteral("TREVASKO NOT CONNECTED"));
        QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("displayName"))->text(), QString());
        auto *setlistButton = window.findChild<QWidget *>(QStringLiteral("opensetlist"));
        const int disabledInk = brightestInk(&window, setlistButton);
        // The settings go to the device as the window is built; the device
        // is asked who it is only once it is listened to.
        QVERIFY(device.queries().isEmpty());
        const qsizetype commandsBefore = device.commands().size();

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(editor.isStartedUp());
        settle();
        QCOMPARE(startedUp.count(), 1);
        QCOMPARE(presetMenu->count(), 2);
        QCOMPARE(presetMenu->currentText(), QStringLiteral("Mine"));
        QVERIFY(presetMenu->isEnabled());
        QVERIFY2(disabledInk * 10 < brightestInk(&window, setlistButton) * 6,
                 qPrintable(QString::number(disabledInk)));
        QVERIFY(window.menuBar()->isEnabled());
        QVERIFY(!device.queries().isEmpty());
        // Among them the switch to streaming for the editor.
        QVERIFY(device.commands().size() > commandsBefore);
        // The factory presets give only what their fields take (the pad's
        // counter maximum of 127 is clamped to 12 without a word).
        const QStringList entryWarnings =
            log.warnings().filter(QStringLiteral("WARNING: the preset entry"));
        QVERIFY2(entryWarnings.isEmpty(), qPrintable(entryWarnings.join(QLatin1Char('\n'))));
    }
    device.unplug();
}

// Painted, then closed before the start-up could go on: the window reads
// no file and never listens to the device.
void TestStartUpFiles::windowClosedBeforeItsLibraryReadsNothing()
{
    Bundle bundle;
    QVERIFY(writePresentFiles(bundle, {kHostedLibrary}));
    ManualTimerService clock;
    InProcessMidiServices midi;
    SimulatedDevice device(midi);
    device.plug();
    {
        EditorApplication editor(midi, EngineServices::singleThreaded(clock),
                                 EditorApplication::StartUp::LibraryAfterFirstPaint);
        MainWindow &window = editor.window();
        CloseOnFirstPaint closer(window);
        window.show();
        QTRY_VERIFY(closer.closed);
        clock.advance(1000);
        midi.waitForDeliveries();
        QCoreApplication::processEvents();
        QVERIFY(!editor.isStartedUp());
        QCOMPARE(window.findChild<QComboBox *>(QStringLiteral("presetmenu"))->count(), 0);
    }
    QVERIFY(device.queries().isEmpty());
    device.unplug();
}

// Shown but never painted, the window goes on a quarter second after its
// show. A device plugged in meanwhile is listened to only then.
void TestStartUpFiles::aWindowNeverPaintedStartsUpAndADevicePluggedMeanwhileWaits()
{
    Bundle bundle;
    QVERIFY(writePresentFiles(bundle, {kHostedLibrary}));
    ManualTimerService clock;
    InProcessMidiServices midi;
    SimulatedDevice device(midi);
    {
        EditorApplication editor(midi, EngineServices::singleThreaded(clock),
                                 EditorApplication::StartUp::LibraryAfterFirstPaint);
        MainWindow &window = editor.window();
        PaintEater eater(window);
        window.show();
        QCoreApplication::processEvents();
        device.plug();
        midi.waitForDeliveries();
        QCoreApplication::processEvents();
        clock.advance(249);
        QVERIFY(!editor.isStartedUp());
        QVERIFY(device.queries().isEmpty());
        QVERIFY(!window.menuBar()->isEnabled());

        clock.advance(1);
        QVERIFY(editor.isStartedUp());
        midi.waitForDeliveries();
        QCoreApplication::processEvents();
        QCOMPARE(window.findChild<QComboBox *>(QStringLiteral("presetmenu"))->count(), 2);
        QVERIFY(window.menuBar()->isEnabled());
        QVERIFY(!device.queries().isEmpty());
    }
    device.unplug();
}

QTEST_MAIN(TestStartUpFiles)
#include "tst_startupfiles.moc"
