// The nav pad in the main window, with a simulated device in the in-process
// MIDI world: its box on the form, its recall and stores through the preset
// library, the program counter from the device's sensor stream to the
// device's display and to the keys' cookers, east and west through the
// setlist, its rows' MIDI through the output formatter, and the mode switch.

#include "app/AppLook.h"
#include "app/EditorApplication.h"
#include "core/EngineServices.h"
#include "core/TimerService.h"
#include "device/LiveEngine.h"
#include "editor/Key.h"
#include "editor/NavKey.h"
#include "editor/NavModline.h"
#include "hosted/AlphaNumManager.h"
#include "hosted/DataCooker.h"
#include "hosted/KeyEngine.h"
#include "hosted/PresetRecaller.h"
#include "presets/PresetInterface.h"
#include "settings/FactorySettings.h"

#include "WindowRig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int kWest = NavDataCooker::kSensorBaseCc + NavDataCooker::West;
constexpr int kEast = NavDataCooker::kSensorBaseCc + NavDataCooker::East;
constexpr int kNorth = NavDataCooker::kSensorBaseCc + NavDataCooker::North;

QVariantMap hostedPreset(const QString &name, const QVariantMap &changes)
{
    return merged(factoryPreset(QStringLiteral("hosted"), name), changes);
}

// A hosted library of two presets, P0 in program change mode and P1 with a
// nav row that sends the pedal as CC 7 to the device's second port, and a
// setlist of the two; the window started on them with the device plugged.
struct NavWindow : WindowRig
{
    NavWindow()
        : WindowRig(5)
    {
        const QVariantMap p0{{"nav_name", "PGM"},           {"nav_modlinemode", 1},
                             {"nav_counter_min", 0},        {"nav_counter_max", 12},
                             {"nav_counter_wrap", false},   {"nav_modline3_enable", true},
                             {"preset_displayname", "ZERO"}};
        const QVariantMap p1{{"nav_name", "ROWS"},
                             {"nav_modlinemode", 0},
                             {"nav_modline1_enable", true},
                             {"nav_modline1_source", "Pedal"},
                             {"nav_modline1_gain", 1.0},
                             {"nav_modline1_table", "Linear"},
                             {"nav_modline1_min", 0},
                             {"nav_modline1_max", 127},
                             {"nav_modline1_destination", "CC"},
                             {"nav_modline1_cc", 7},
                             {"nav_modline1_channel", 1},
                             {"nav_modline1_device", "Trevasko Expander"},
                             {"preset_displayname", "ONE"}};
        bundle.writePresetsFile(QStringLiteral("hosted_trevaskoadvanced.json"),
                                libraryOf({hostedPreset("P0", p0), hostedPreset("P1", p1)}));
        bundle.writePresetsFile(QStringLiteral("hosted_setlist.json"),
                                setlistOf({QStringLiteral("P0"), QStringLiteral("P1")}));
        // The settings the build ships: the engine's gain and thresholds.
        bundle.writePresetsFile(QStringLiteral("settings.json"), FactorySettings::document());

        device.plug();
        start();
        nav = window->findChild<NavKey *>();
        library = window->findChild<PresetInterface *>();
        presetMenu = window->findChild<QComboBox *>(QStringLiteral("presetmenu"));
    }
    QVariant working(const QString &entry) const
    {
        return library->workingLibrary.value(LibraryFixture::presetString(library->currentPreset))
            .toMap()
            .value(entry);
    }

    NavKey *nav = nullptr;
    PresetInterface *library = nullptr;
    QComboBox *presetMenu = nullptr;
};

} // namespace

class TestNavPadWiring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { AppLook::apply(); }

    void startUpRecallAndStores();
    void stepRecallsAnEditAndTheWindowFollowsOnce();
    void aStepTheWindowHasNotFollowedKeepsItsPresetAndItsEdits();
    void deviceStreamDrivesThePad();
    void navCounterReachesEveryKeyCooker();
    void modeSwitchReachesThePadAndItsRows();
    void displayNameReachesTheDeviceOncePerEditAndRecall();
};

void TestNavPadWiring::startUpRecallAndStores()
{
    NavWindow w;
    QVERIFY(w.nav);
    QCOMPARE(w.nav->geometry(), QRect(579, 204, 101, 64));
    QVERIFY(w.nav->isVisible());
    QVERIFY(w.nav->navWindow()->isHidden());
    // Preset 0 was recalled into the pad and its rows in hosted mode.
    QCOMPARE(w.nav->mode(), QStringLiteral("hosted"));
    QCOMPARE(w.nav->boxForm().keyName->text(), QStringLiteral("PGM"));
    QVERIFY(w.nav->isProgramChangeMode());
    QCOMPARE(w.nav->shownModlines(), 3);
    QCOMPARE(w.nav->engine().currentPresetName(), QStringLiteral("P0"));
    QVERIFY(w.nav->windowForm().counterMax->isEnabled());
    QCOMPARE(w.nav->modline(0)->form().source->count(), 25);
    QVERIFY(w.nav->modline(0)->form().notedevice->findText(QStringLiteral("Trevasko Expander")) >=
            0);
    // The device shows the preset's display name, handed over before the
    // pad recalled.
    QCOMPARE(w.displayTexts().last(), QStringLiteral("ZERO"));
    // The start-up pass reached the nav window's widgets too.
    QCOMPARE(w.nav->modline(0)->form().gain->contextMenuPolicy(), Qt::NoContextMenu);

    // Edits and deletions of the pad and its rows reach the library.
    QLineEdit *name = w.nav->boxForm().keyName;
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("NEW"));
    QCOMPARE(w.working(QStringLiteral("nav_name")), QVariant("NEW"));
    QCOMPARE(w.nav->windowForm().keyname->text(), QStringLiteral("NEW"));

    w.nav->windowForm().deletemodline->click();
    QCOMPARE(w.working(QStringLiteral("nav_modline3_enable")), QVariant(false));
    QCOMPARE(w.nav->shownModlines(), 2);

    w.nav->modline(1)->form().cc->setValue(21);
    QCOMPARE(w.working(QStringLiteral("nav_modline2_cc")), QVariant(21));
}

void TestNavPadWiring::deviceStreamDrivesThePad()
{
    NavWindow w;
    w.device.clearRecords();
    // The device streams the pad at rest, then north is pressed twice.
    w.device.sendControlChange(kNorth, 0);
    w.tap(kNorth);
    w.tap(kNorth);
    QCOMPARE(w.nav->engine().navCooker().navCounter(), 2);
    QCOMPARE(w.displayTexts(), (QStringList{"1_  ", "2_  "}));

    // East and west step through the setlist.
    QCOMPARE(w.presetMenu->currentIndex(), 0);
    w.tap(kEast); // the first filled slot: P0
    w.tap(kEast);
    QCOMPARE(w.presetMenu->currentIndex(), 1);
    QCOMPARE(w.library->currentPreset, 1);
    QCOMPARE(w.nav->boxForm().keyName->text(), QStringLiteral("ROWS"));
    QVERIFY(!w.nav->isProgramChangeMode());
    w.tap(kWest);
    QCOMPARE(w.presetMenu->currentIndex(), 0);
    QCOMPARE(w.nav->engine().currentPresetName(), QStringLiteral("P0"));

    // P1's first row sends the pedal through the formatter to the
    // device's second port.
    w.presetMenu->setCurrentIndex(1);
    w.settle();
    QCOMPARE(w.nav->modline(0)->form().controldevice->currentText(),
             QStringLiteral("Trevasko Expander"));
    w.device.clearRecords();
    w.device.sendControlChange(86, 50);
    w.settle();
    QCOMPARE(w.device.controlChanges(2), (QList<QPair<int, int>>{{7, 50}}));
}

// The engine recalls what a step reaches from the library's published copy,
// an unsaved edit included; the library, the preset menu and the display
// name follow with no second recall, and the edit stays unsaved.
void TestNavPadWiring::stepRecallsAnEditAndTheWindowFollowsOnce()
{
    NavWindow w;
    auto *recaller = w.window.app()->findChild<PresetRecaller *>();
    QVERIFY(recaller);
    w.library->slotStoreValue(QStringLiteral("nav_name"), QStringLiteral("EDIT"), 1);
    QCOMPARE(w.presetMenu->currentIndex(), 0);

    QSignalSpy windowRecalls(w.library, &PresetInterface::signalEngineRecall);
    QSignalSpy follows(w.library, &PresetInterface::signalRecallPreset);
    QSignalSpy engineRecalls(recaller, &PresetRecaller::signalPresetRecalled);
    QSignalSpy dirty(w.library, &PresetInterface::signalPresetDirty);
    w.tap(kEast); // slot 0: P0, which is playing: nothing is recalled
    QVERIFY(engineRecalls.isEmpty() && follows.isEmpty());
    w.tap(kEast); // slot 1: P1, edited
    QCOMPARE(engineRecalls.size(), 1);
    QCOMPARE(follows.size(), 1);
    QVERIFY(windowRecalls.isEmpty());
    QCOMPARE(w.nav->engine().currentPresetName(), QStringLiteral("P1"));
    QCOMPARE(w.nav->boxForm().keyName->text(), QStringLiteral("EDIT"));
    QCOMPARE(w.library->currentPreset, 1);
    QCOMPARE(w.presetMenu->currentIndex(), 1);
    QCOMPARE(w.window->findChild<QLineEdit *>(QStringLiteral("displayName"))->text(),
             QStringLiteral("ONE"));
    QCOMPARE(dirty.last().at(0).toBool(), true);
    QCOMPARE(w.working(QStringLiteral("nav_name")).toString(), QStringLiteral("EDIT"));

    // The menu's own choice still recalls, once.
    w.presetMenu->setCurrentIndex(0);
    QCOMPARE(windowRecalls.size(), 1);
    QCOMPARE(w.nav->engine().currentPresetName(), QStringLiteral("P0"));
}

// A step the window has not followed yet (its word held back, as a busy GUI
// thread holds a queued call). An edit made meanwhile is stored into the
// preset the window shows and does not play in the one stepped to, whose
// view shows it as it plays; a port change recalls the preset the engine
// plays, not the one the window shows, so the window still follows the step
// and the next step starts from its slot; an edit after the follow plays.
void TestNavPadWiring::aStepTheWindowHasNotFollowedKeepsItsPresetAndItsEdits()
{
    NavWindow w;
    EditorApplication *app = w.window.app();
    auto *recaller = app->findChild<PresetRecaller *>();
    QVERIFY(recaller);
    QVERIFY(QObject::disconnect(recaller, &PresetRecaller::signalPresetRecalled, app,
                                &EditorApplication::slotFollowEngineRecall));
    QSignalSpy held(recaller, &PresetRecaller::signalPresetRecalled);
    QSignalSpy windowRecalls(w.library, &PresetInterface::signalEngineRecall);
    const auto follow = [&] {
        const QList<QVariant> step = held.takeFirst();
        app->slotFollowEngineRecall(step.at(0).toInt(), step.at(1).toULongLong(),
                                    step.at(2).toULongLong());
    };
    NavEngine &engine = w.nav->engine();
    QLineEdit *name = w.nav->boxForm().keyName;
    const auto ccOfFirstRow = [&engine] {
        return engine.rowModel(0).chosen().settings.messageFields(ModlineDestination::CC).number;
    };

    w.tap(kEast); // slot 0: P0, playing
    w.tap(kEast); // slot 1: P1
    QCOMPARE(held.size(), 1);
    QCOMPARE(engine.currentPresetName(), QStringLiteral("P1"));
    QCOMPARE(w.presetMenu->currentIndex(), 0);
    QCOMPARE(name->text(), QStringLiteral("ROWS"));

    // One key each: the field then shows the name as it plays again.
    name->selectAll();
    QTest::keyClick(name, 'X');
    w.nav->modline(0)->form().cc->setValue(21);
    w.settle();
    QCOMPARE(w.working(QStringLiteral("nav_name")), QVariant("X"));
    QCOMPARE(w.working(QStringLiteral("nav_modline1_cc")), QVariant(21));
    QCOMPARE(engine.displaySettings().name, QStringLiteral("ROWS"));
    QCOMPARE(ccOfFirstRow(), 7);
    QCOMPARE(name->text(), QStringLiteral("ROWS"));
    QCOMPARE(w.nav->modline(0)->form().cc->value(), 7);

    app->slotPopulateDeviceMenus({});
    QCOMPARE(engine.currentPresetName(), QStringLiteral("P1"));
    QVERIFY(windowRecalls.isEmpty());
    follow();
    QCOMPARE(w.library->currentPreset, 1);
    QCOMPARE(w.presetMenu->currentIndex(), 1);

    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("MINE"));
    QCOMPARE(w.working(QStringLiteral("nav_name")), QVariant("MINE"));
    QCOMPARE(engine.displaySettings().name, QStringLiteral("MINE"));

    w.tap(kEast); // from slot 1 to slot 0: P0
    QCOMPARE(engine.currentPresetName(), QStringLiteral("P0"));
    follow();
    QCOMPARE(w.presetMenu->currentIndex(), 0);
    QCOMPARE(engine.displaySettings().name, QStringLiteral("X"));
    QCOMPARE(ccOfFirstRow(), 21);
}

void TestNavPadWiring::navCounterReachesEveryKeyCooker()
{
    ManualTimerService clock;
    const EngineServices services = EngineServices::singleThreaded(clock);
    NavDataCooker nav(services);
    std::vector<std::unique_ptr<DataCooker>> keys;
    QList<DataCooker *> cookers;
    QList<QPair<int, int>> heard; // (key index, value)
    for (int k = 0; k < 10; ++k) {
        keys.push_back(std::make_unique<DataCooker>(k, services));
        DataCooker *key = keys.back().get();
        cookers << key;
        key->slotSetSource(QStringLiteral("Nav Y"), 0);
        QObject::connect(key, &DataCooker::signalTransformSource, key,
                         [&heard, k](int value, int, const QString &) {
                             heard.append({k, value});
                         });
    }
    connectNavCounterToKeys(&nav, cookers);
    nav.setModlineMode(QStringLiteral("program"));
    nav.slotSetCounterParams(0, 12, false);
    nav.slotUpdateVals(kNorth, 0);
    nav.slotUpdateVals(kNorth, 100);
    QCOMPARE(heard.size(), 20);
    QCOMPARE(heard.at(9), (QPair<int, int>(9, 0)));
    QCOMPARE(heard.at(19), (QPair<int, int>(9, 1)));

    // Ten times the counter, plus its own label, is what key 5 offers.
    DataCooker &key5 = *keys.at(4);
    key5.slotSetSource(QStringLiteral("Nav Yx10 & Key"), 1);
    QObject::connect(&key5, &DataCooker::signalThisKeyPressed, &key5,
                     &DataCooker::slotReceiveKeyPressed);
    heard.clear();
    for (int cc = key5.sensorBaseCc(); cc < key5.sensorBaseCc() + 4; ++cc)
        key5.slotUpdateVals(cc, 100);
    QVERIFY(heard.contains(QPair<int, int>(4, 15)));
}

void TestNavPadWiring::modeSwitchReachesThePadAndItsRows()
{
    NavWindow w;
    w.window.app()->slotSetMode(QString(trevasko::kStandaloneMode));
    w.window.app()->slotPopulateDeviceMenus({});
    QCOMPARE(w.nav->mode(), QStringLiteral("standalone"));
    QVERIFY(!w.nav->windowForm().counterMin->isEnabled());
    const Ui_navModlineForm &row = w.nav->modline(2)->form();
    QCOMPARE(row.source->count(), 4);
    QCOMPARE(row.mmcdevice->itemText(0), QStringLiteral("TRCOM PORT 1"));
    QCOMPARE(row.mmcdevice->itemText(1), QStringLiteral("Trevasko Expander"));
    QVERIFY(!row.initvalue->isEnabled());
}

// The preset's display name has one writer, the hosted engine: a recall and
// each edit of the field show it on the device once, and every display
// manager holds it; outside hosted mode an edit is stored and held, and the
// device shows nothing.
void TestNavPadWiring::displayNameReachesTheDeviceOncePerEditAndRecall()
{
    NavWindow w;
    auto *field = w.window->findChild<QLineEdit *>(QStringLiteral("displayName"));
    const auto everyManagerHolds = [&w](const QString &name) {
        for (Key *key : byKeyIndex(w.window->findChildren<Key *>())) {
            if (key->engine().alphaNumManager().presetDisplayName() != name)
                return false;
        }
        return w.nav->engine().alphaNumManager().presetDisplayName() == name;
    };

    // Each edit is shown once it has paced out (the display sink sends the
    // latest list of each pace).
    w.device.clearRecords();
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, 'A');
    w.settle();
    QTest::keyClick(field, 'B');
    w.settle();
    QCOMPARE(w.displayTexts(), (QStringList{"A   ", "AB  "}));
    QCOMPARE(w.working(QStringLiteral("preset_displayname")), QVariant("AB"));
    QVERIFY(everyManagerHolds(QStringLiteral("AB")));

    w.device.clearRecords();
    w.presetMenu->setCurrentIndex(1);
    w.settle();
    QCOMPARE(w.displayTexts().count(QStringLiteral("ONE ")), 1);
    QCOMPARE(field->text(), QStringLiteral("ONE"));
    QVERIFY(everyManagerHolds(QStringLiteral("ONE")));

    w.window.app()->slotSetMode(QString(trevasko::kStandaloneMode));
    w.settle();
    w.device.clearRecords();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("S"));
    w.settle();
    QCOMPARE(w.displayTexts(), QStringList());
    QVERIFY(everyManagerHolds(QStringLiteral("S")));
}

QTEST_MAIN(TestNavPadWiring)
#include "tst_navpadwiring.moc"
