// A key's six modline rows against a real preset library: storing edits,
// recalling presets, the display radios, init firing, the widget walk, the
// mode, the menus and the previews.

#include "../hosted/ChainRig.h"
#include "EngineStores.h"
#include "RowModes.h"

#include "../presets/LibraryFixture.h"
#include "LogCapture.h"
#include "core/MenuVocabularies.h"
#include "editor/Modline.h"
#include "editor/ModlinePreview.h"
#include "hosted/KeyEngine.h"
#include "hosted/LEDManager.h"
#include "widgets/FieldBinder.h"

#include <QButtonGroup>
#include <QSignalSpy>
#include <QTest>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kKey = 2; // key 3

QString entry(int modline, const char *field)
{
    return QStringLiteral("key%1_modline%2_%3")
        .arg(kKey + 1)
        .arg(modline)
        .arg(QLatin1String(field));
}

QVariantMap preset(const QString &name, const QVariantMap &changes = {})
{
    return merged(factoryPreset(QStringLiteral("hosted"), name), changes);
}

// Stands in for the window around one key's six rows: the key's engine
// (which holds the rows' models and chains, and saves and restores its
// runtime state around every recall), the exclusive group of display
// radios, and the main window's wiring to the library and the formatter:
// the library's recall and the mode to the engine, as the program does.
class KeyRig
{
public:
    explicit KeyRig(const QList<QVariantMap> &presets,
                    const QString &mode = QStringLiteral("hosted"))
        : library(mode, libraryOf(presets))
    {
        window.resize(1150, 400);
        QObject::connect(&library.library, &PresetInterface::signalRecallPreset, &engine,
                         &KeyEngine::recallPreset);
        for (int m = 0; m < 6; ++m) {
            rows[m] = new Modline(engine.rowModel(m), services, &window);
            Modline *row = rows[m];
            // Each row over a front of its own, which stores its edits.
            connectStore(&row->front(), &library.library);
            row->slotConnectElements();
            group.addButton(row->displayRadio(), m);
            connectModlineToFormatter(&row->chain(), &formatter);
        }
        applyMode(mode);
        if (mode == QLatin1String("hosted"))
            engine.initStateStore({});
        recall(0);
    }

    // The library's recall of preset n, once.
    void recall(int n) { library.library.slotRecallPreset(n); }

    void applyMode(const QString &mode)
    {
        applyOwnerMode(engine, mode, RowKind::Key);
        engine.setRowPorts(ports.keys());
    }

    QVariant working(int modline, const char *field)
    {
        return library.working(library.library.currentPreset).value(entry(modline, field));
    }

    // The LED modes row modlineIndex handed the key's LED manager last:
    // green, red.
    QStringList ledModes(int modlineIndex)
    {
        const LEDManager &leds = engine.ledManager();
        return {leds.greenMode(modlineIndex), leds.redMode(modlineIndex)};
    }

    const QMap<QString, MIDIEndpointRef> ports{{QStringLiteral("Trevasko Share"), 3},
                                               {QStringLiteral("TRCOM Port 1"), 1},
                                               {QStringLiteral("Trevasko Expander"), 2}};
    ManualTimerService time;
    EngineServices services{&time, &WorkerHosting::inlineHosting()};
    LibraryFixture library;
    MidiFormatOutput formatter;
    PacketLog log{formatter};
    // Outlives the rows, which the window holds.
    KeyEngine engine{kKey, services};
    QWidget window;
    std::array<Modline *, 6> rows{};
    QButtonGroup group;
};

} // namespace

class TestModline : public QObject
{
    Q_OBJECT

private slots:
    void init() { registerMidiMetaTypes(); }

    void construction();
    void editsStoreOneEntryEach();
    void recallRoundTripsAndStoresNothing();
    void recallOfMissingEntriesAndOtherModes();
    void recallBoundsWhatTheBoxesCannotShow_data();
    void recallBoundsWhatTheBoxesCannotShow();
    void theEngineReadsARowEntryAsItsBoxShowsIt_data();
    void theEngineReadsARowEntryAsItsBoxShowsIt();
    void displayRadiosMirrorThePreset();
    void initValueFiresOnceAcrossRecalls();
    void walkSkipsInternalWidgets();
    void connectionsAreUniqueAndDisconnectIsComplete();
    void lifetimeConnectionsFollowRecalls();
    void deleteStoresTheValueItSets();
    void destinationPagesModeAndPortMenus();
    void refillsAreNoEdits();
    void hostedRefreshFeedsTheChain();
    void previewsRefreshWhenTheChainMoves();
    void valuePageSetUpWhenFirstChosen();
};

void TestModline::construction()
{
    KeyRig key({preset("A")});
    Modline *row = key.rows[3];
    QCOMPARE(row->objectName(), QStringLiteral("3_Key_4_Modline"));
    QCOMPARE(row->size(), QSize(1132, 42));
    QCOMPARE(row->pos(), QPoint(9, 98 + 47 * 3));
    QCOMPARE(row->form().instanceLabel->text(), QStringLiteral("4"));
    QVERIFY(row->form().enable->styleSheet().contains(QLatin1String("modline_enable4_toggle_on")));
    QCOMPARE(row->displayRadio(), row->form().modlinedisplayenable);
}

void TestModline::editsStoreOneEntryEach()
{
    KeyRig key({preset("A")});
    Modline *row = key.rows[1];
    const Ui_modlineForm &f = row->form();
    QSignalSpy stores(&row->front(), &ModlineRowFront::signalStoreValue);
    QSignalSpy checks(&key.library.library, &PresetInterface::signalPresetDirty);

    struct Edit
    {
        std::function<void()> act;
        const char *field;
        QVariant value;
    };
    const QList<Edit> edits{
        {[&] { f.bankmsb->setValue(5); }, "bankmsb", 5},
        {[&] { f.polychannel->setValue(9); }, "channel", 9},
        {[&] { f.polynote->setValue(70); }, "note", 70},
        // The live velocity mirrors the stored one.
        {[&] { f.notelivevelocity->setValue(80); }, "velocity", 80},
        {[&] { f.gain->setValue(0.5); }, "gain", 0.5},
        {[&] { f.offset->setValue(-3); }, "offset", -3},
        {[&] { f.initvalue->setValue(64); }, "initvalue", 64},
        {[&] { f.delay->setValue(250); }, "delay", 250},
        {[&] { f.table->setCurrentText(QStringLiteral("Toggle")); }, "table", "Toggle"},
        {[&] { f.destination->setCurrentText(QStringLiteral("CC")); }, "destination", "CC"},
        {[&] { f.controldevice->setCurrentText(QStringLiteral("Trevasko Share")); }, "device",
         "Trevasko Share"},
        {[&] { f.mmcdeviceid->setValue(127); }, "mmcid", 127},
        {[&] { f.ledgreen->setCurrentText(QStringLiteral("Blink True")); }, "ledgreen",
         "Blink True"},
        {[&] { QTest::mouseClick(f.enable, Qt::LeftButton, {}, QPoint(10, 12)); }, "enable", true},
        {[&] { QTest::keyClicks(f.oscroute, QStringLiteral("/a")); }, "oscroute", "/a"},
    };
    key.window.show();
    for (const Edit &edit : edits) {
        stores.clear();
        checks.clear();
        edit.act();
        const int expectedStores = QByteArray(edit.field) == "oscroute" ? 2 : 1;
        QVERIFY2(stores.count() == expectedStores, edit.field);
        QCOMPARE(stores.last().at(0).toString(), entry(2, edit.field));
        QCOMPARE(stores.last().at(1), edit.value);
        QCOMPARE(stores.last().at(2).toInt(), -1);
        QCOMPARE(checks.count(), expectedStores);
        QCOMPARE(key.working(2, edit.field), edit.value);
    }
    QCOMPARE(f.notevelocity->value(), 80);
    QCOMPARE(f.deviceViews->currentIndex(), 3);
    QCOMPARE(key.ledModes(1), (QStringList{"Blink True", "None"}));
    QVERIFY(key.library.isDirty());
}

void TestModline::recallRoundTripsAndStoresNothing()
{
    KeyRig key({preset("A"), preset("B")});
    Modline *row = key.rows[1];
    const Ui_modlineForm &f = row->form();
    f.polychannel->setValue(9);
    f.bankmsb->setValue(5);
    f.gain->setValue(-1.25);
    f.destination->setCurrentText(QStringLiteral("Poly Aftertouch"));
    f.source->setCurrentText(QStringLiteral("Y Live"));
    f.polydevice->setCurrentText(QStringLiteral("Trevasko Share"));
    f.mmcfunction->setCurrentText(QStringLiteral("Pause"));

    key.recall(1);
    QCOMPARE(f.bankmsb->value(), 0);
    QCOMPARE(f.destination->currentText(), QStringLiteral("None"));

    QSignalSpy stores(&row->front(), &ModlineRowFront::signalStoreValue);
    key.recall(0);
    QCOMPARE(stores.count(), 0);
    QCOMPARE(f.bankmsb->value(), 5);
    QCOMPARE(f.gain->value(), -1.25);
    QCOMPARE(f.source->currentText(), QStringLiteral("Y Live"));
    QCOMPARE(f.mmcfunction->currentText(), QStringLiteral("Pause"));
    QCOMPARE(f.deviceViews->currentIndex(), 10);
    // One stored channel and port serve every page.
    for (QSpinBox *channel : row->widgets().channelBoxes())
        QCOMPARE(channel->value(), 9);
    for (QComboBox *port : row->widgets().portMenus())
        QCOMPARE(port->currentText(), QStringLiteral("Trevasko Share"));

    // An unedited preset recalled stays clean.
    key.recall(1);
    QVERIFY(!key.library.isDirty());
}

void TestModline::recallOfMissingEntriesAndOtherModes()
{
    QVariantMap sparse{{QStringLiteral("preset_name"), QStringLiteral("S")},
                       {entry(1, "enable"), true},
                       {entry(2, "enable"), 1},
                       {entry(1, "table"), QStringLiteral("linear")}};
    KeyRig key({preset("A", {{entry(1, "initvalue"), 99}, {entry(1, "oscroute"), "/x"}}), sparse});
    const Ui_modlineForm &f = key.rows[0]->form();
    QCOMPARE(f.initvalue->value(), 99);
    key.recall(1);
    QVERIFY(f.enable->isChecked());
    QVERIFY(key.rows[1]->form().enable->isChecked());
    QVERIFY(!key.rows[2]->form().enable->isChecked());
    // Texts match exactly or not at all; a missing entry is empty.
    QCOMPARE(f.table->currentIndex(), -1);
    QCOMPARE(f.source->currentIndex(), -1);
    QCOMPARE(f.oscroute->text(), QString());
    QCOMPARE(f.gain->value(), 0.0);
    QCOMPARE(f.initvalue->value(), 0);

    // Standalone: the hosted-only widgets keep what they show, and the
    // counter tables are not in the menu.
    key.recall(0);
    key.applyMode(QStringLiteral("standalone"));
    QVERIFY(!f.initvalue->isEnabled() && !f.initmode->isEnabled() && !f.delay->isEnabled());
    key.library.library.workingLibrary[LibraryFixture::presetString(1)] =
        QVariantMap{{QStringLiteral("preset_name"), QStringLiteral("S")},
                    {entry(1, "table"), QStringLiteral("Counter Inc")}};
    key.recall(1);
    QCOMPARE(f.initvalue->value(), 99);
    QCOMPARE(f.table->currentIndex(), -1);
}

void TestModline::recallBoundsWhatTheBoxesCannotShow_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QVariant>("shown");

    // Past the range of an int: bounded by the box, never wrapped.
    QTest::newRow("max above 2^32")
        << "max" << QVariant(qint64(4294967396)) << "max" << QVariant(127);
    QTest::newRow("min below -2^32")
        << "min" << QVariant(qint64(-4294967291)) << "min" << QVariant(0);
    QTest::newRow("channel 2^32 + 1, every port's box")
        << "channel" << QVariant(4294967297.0) << "polychannel" << QVariant(16);
    QTest::newRow("channel 2^32 + 1")
        << "channel" << QVariant(4294967297.0) << "notechannel" << QVariant(16);
    QTest::newRow("slew 1e300") << "slew" << QVariant(1e300) << "slew" << QVariant(5000);
    // Not a finite number: read as missing.
    QTest::newRow("gain as the text nan")
        << "gain" << QVariant(QStringLiteral("nan")) << "gain" << QVariant(0.0);
    QTest::newRow("velocity as a word")
        << "velocity" << QVariant(QStringLiteral("loud")) << "notevelocity" << QVariant(0);
    QTest::newRow("source as a number")
        << "source" << QVariant(3) << "source" << QVariant(QString());
    QTest::newRow("enable as a text")
        << "enable" << QVariant(QStringLiteral("yes")) << "enable" << QVariant(false);
}

void TestModline::recallBoundsWhatTheBoxesCannotShow()
{
    QFETCH(QString, field);
    QFETCH(QVariant, stored);
    QFETCH(QString, widget);
    QFETCH(QVariant, shown);
    const QString name = entry(1, qPrintable(field));
    KeyRig key({preset("A"), preset("B", {{name, stored}})});
    const Ui_modlineForm &f = key.rows[0]->form();
    QWidget *box = f.enable->parentWidget()->findChild<QWidget *>(widget);
    QVERIFY(box);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^WARNING: the preset entry \"%1\"")
                                                .arg(QRegularExpression::escape(name))));
    key.recall(1);
    QCOMPARE(FieldValues::stored(box), shown);
    // What the window shows is what the chain works with.
    if (field == QLatin1String("max"))
        QCOMPARE(key.rows[0]->chain().transformValues().max, 127);
}

namespace {

// What the row's model reads from an entry, as its chain gets it.
QVariant engineValue(const ModlineSettings &s, const QString &field)
{
    using D = ModlineDestination;
    const ModlineTransformValues &t = s.transform;
    const QHash<QString, QVariant> values{
        {"enable", t.enabled},
        {"initmode", s.initMode},
        {"initvalue", s.initValue},
        {"delay", t.delay},
        {"gain", double(t.gain)},
        {"offset", t.offset},
        {"min", t.min},
        {"max", t.max},
        {"slew", t.slew},
        {"note", s.messageFields(D::NoteSet).number},
        {"velocity", s.messageFields(D::NoteSet).velocity},
        {"cc", s.messageFields(D::CC).number},
        {"bankmsb", s.messageFields(D::Bank).number},
        {"channel", s.messageFields(D::CC).channel},
        {"mmcid", s.messageFields(D::MMC).number},
    };
    return values.value(field);
}

} // namespace

// One row entry, read by the engine's recall into the row's model, by the
// row's own box and, edited into the model by a caller other than a widget,
// by the model's edit: all give the value shown, and each reports what a box
// cannot take once. An integer entry takes a number or a text holding a
// decimal integer, clamped silently to the box's range unless it lies
// beyond 32 bits; the gain, a real, takes a number or a text holding a
// decimal real by the same rule; a menu's field takes its items only.
void TestModline::theEngineReadsARowEntryAsItsBoxShowsIt_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QVariant>("shown");
    QTest::addColumn<bool>("warns");
    const auto row = [](const char *name, const char *field, const QVariant &stored,
                        const char *widget, const QVariant &shown, bool warns = false) {
        QTest::newRow(name) << QString::fromLatin1(field) << stored << QString::fromLatin1(widget)
                            << shown << warns;
    };
    const auto text = [](const char *t) { return QVariant(QString::fromLatin1(t)); };
    row("max as text", "max", text("90"), "max", 90);
    row("min with blanks", "min", text(" 5 "), "min", 5);
    row("cc with a sign", "cc", text("+7"), "cc", 7);
    row("note as text", "note", text("60"), "notenumber", 60);
    row("velocity as text", "velocity", text("64"), "notevelocity", 64);
    row("channel as text", "channel", text("3"), "controlchannel", 3);
    row("channel text past the range", "channel", text("20"), "polychannel", 16);
    row("channel past the range", "channel", 99, "notechannel", 16);
    row("offset text below the range", "offset", text("-130"), "offset", -127);
    row("slew past the range", "slew", 6000, "slew", 5000);
    row("init value as text", "initvalue", text("100"), "initvalue", 100);
    row("mmc id as text", "mmcid", text("127"), "mmcdeviceid", 127);
    row("gain past the range", "gain", 200.0, "gain", 127.0);
    row("delay with a point", "delay", text("90.0"), "delay", 0, true);
    row("init value in hex", "initvalue", text("0x10"), "initvalue", 0, true);
    row("bank as empty text", "bankmsb", text(""), "bankmsb", 0, true);
    row("mmc id beyond 32 bits", "mmcid", 1e10, "mmcdeviceid", 127, true);
    row("gain as text", "gain", text("0.5"), "gain", 0.5);
    row("gain with an exponent", "gain", text("5e-1"), "gain", 0.0, true);
    row("init mode outside its menu", "initmode", text("Sometimes"), "initmode", QString());
    row("enable as a word", "enable", text("yes"), "enable", false, true);
    row("enable as a number", "enable", 2, "enable", true);
}

void TestModline::theEngineReadsARowEntryAsItsBoxShowsIt()
{
    QFETCH(QString, field);
    QFETCH(QVariant, stored);
    QFETCH(QString, widget);
    QFETCH(QVariant, shown);
    QFETCH(bool, warns);
    ManualTimerService time;
    const EngineServices services{&time, &WorkerHosting::inlineHosting()};
    ModlineChain chain(kKey, 0, ModlineChain::Options::keyRow(), services);
    const QString prefix = entry(1, "");
    ModlineRowModel model(chain, prefix, true, PresetSettingsReader::RowMenus::hostedKeyRow());
    QWidget window;
    auto *row = new Modline(model, services, &window);
    row->widgets(); // every value page's fields
    QWidget *box = row->findChild<QWidget *>(widget);
    QVERIFY(box);
    const QString name = prefix + field;
    LogCapture log;

    model.recall({{name, stored}});
    QCOMPARE(engineValue(model.shownSettings(), field), shown);
    QCOMPARE(log.warnings().size(), warns ? 1 : 0);

    FieldValues::recall(box, EntryReader(stored, name, EntryReader::presetEntryNoun()));
    QCOMPARE(FieldValues::stored(box), shown);
    QCOMPARE(log.warnings().size(), warns ? 2 : 0);

    // The edit stores the value as it was given: a recall reads it again.
    ModlineChain editedChain(kKey, 0, ModlineChain::Options::keyRow(), services);
    ModlineRowModel edited(editedChain, prefix, true,
                           PresetSettingsReader::RowMenus::hostedKeyRow());
    ModlineRowFront editedFront(edited);
    QSignalSpy stores(&editedFront, &ModlineRowFront::signalStoreValue);
    editedFront.edit(field, stored);
    QCOMPARE(stores.size(), 1);
    QCOMPARE(stores.last(), (QVariantList{name, stored, -1}));
    QCOMPARE(engineValue(edited.shownSettings(), field), shown);
    QCOMPARE(engineValue(editedChain.settings(), field), shown);
    QCOMPARE(log.warnings().size(), warns ? 3 : 0);
}

void TestModline::displayRadiosMirrorThePreset()
{
    KeyRig key({preset("A", {{entry(2, "displaylinked"), 1}}), preset("None linked"),
                preset("Two linked",
                       {{entry(1, "displaylinked"), true}, {entry(4, "displaylinked"), true}})});
    auto checked = [&key] {
        QList<int> rows;
        for (int m = 0; m < 6; ++m) {
            if (key.rows[m]->displayRadio()->isChecked())
                rows << m + 1;
        }
        return rows;
    };
    QCOMPARE(checked(), QList<int>{2});

    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (Modline *row : key.rows)
        spies.push_back(
            std::make_unique<QSignalSpy>(&row->front(), &ModlineRowFront::signalStoreValue));
    key.rows[4]->displayRadio()->click();
    QCOMPARE(checked(), QList<int>{5});
    // The user's click moves the link: row 5 stores true, row 2 false.
    QCOMPARE(spies.at(4)->last().at(1), QVariant(true));
    QCOMPARE(spies.at(1)->last().at(1), QVariant(false));

    // Recalls set the radios exactly as each preset says (the click above
    // edited the first one) and store nothing.
    for (const auto &spy : spies)
        spy->clear();
    key.recall(1);
    QCOMPARE(checked(), QList<int>());
    key.recall(2);
    QCOMPARE(checked(), (QList<int>{1, 4}));
    key.recall(0);
    QCOMPARE(checked(), QList<int>{5});
    for (const auto &spy : spies)
        QCOMPARE(spy->count(), 0);
    QVERIFY(key.group.exclusive());
}

void TestModline::initValueFiresOnceAcrossRecalls()
{
    const QVariantMap initOnce{{entry(1, "enable"), 1},     {entry(1, "initmode"), "Once"},
                               {entry(1, "initvalue"), 64}, {entry(1, "destination"), "CC"},
                               {entry(1, "cc"), 7},         {entry(1, "device"), "Trevasko Share"}};
    QVariantMap initAlways = initOnce;
    initAlways[entry(1, "initmode")] = QStringLiteral("Always");
    KeyRig key({preset("A", initOnce), preset("B"), preset("C", initAlways)});
    QCOMPARE(key.log.take(), QStringList{"Trevasko Share: B0 07 40"});

    key.recall(1);
    key.recall(0);
    QCOMPARE(key.log.take(), QStringList());

    key.recall(2);
    key.recall(2);
    QCOMPARE(key.log.take().size(), 2);

    key.applyMode(QStringLiteral("standalone"));
    key.recall(2);
    QCOMPARE(key.log.take(), QStringList());
}

void TestModline::walkSkipsInternalWidgets()
{
    KeyRig key({preset("A")});
    Modline *row = key.rows[0];
    const QList<QWidget *> walked = FieldBinder::walk(row->form().enable->parentWidget());
    QVERIFY(walked.contains(row->form().notenumber));
    QVERIFY(walked.contains(row->form().oscroute));
    for (QWidget *widget : walked) {
        QVERIFY2(!widget->objectName().startsWith(QLatin1String("qt_")),
                 qPrintable(widget->objectName()));
        QVERIFY(!qobject_cast<QAbstractSpinBox *>(widget->parentWidget()));
        QVERIFY(!qobject_cast<QComboBox *>(widget->parentWidget()));
    }
    QCOMPARE(row->widgets().storingWidgets().size(), 40);

    // Typing into a spin box stores its value, never its inner line edit's.
    key.window.show();
    QSignalSpy stores(&row->front(), &ModlineRowFront::signalStoreValue);
    QSignalSpy checks(&key.library.library, &PresetInterface::signalPresetDirty);
    row->form().cc->setFocus();
    row->form().cc->selectAll();
    QTest::keyClicks(row->form().cc, QStringLiteral("42"));
    QCOMPARE(stores.count(), 2);
    QCOMPARE(checks.count(), 2);
    QCOMPARE(stores.last().at(0).toString(), entry(1, "cc"));
    QCOMPARE(stores.last().at(1), QVariant(42));
}

void TestModline::connectionsAreUniqueAndDisconnectIsComplete()
{
    KeyRig key({preset("A")});
    Modline *row = key.rows[0];
    QSignalSpy stores(&row->front(), &ModlineRowFront::signalStoreValue);
    row->slotConnectElements();
    row->slotConnectElements();
    row->form().cc->setValue(11);
    QCOMPARE(stores.count(), 1);

    // A mode switch between a connect and a disconnect leaves nothing behind.
    row->model().setMode(QStringLiteral("standalone"));
    row->slotDisconnectElements();
    stores.clear();
    row->form().initvalue->setValue(12);
    row->form().cc->setValue(12);
    row->form().modlinedisplayenable->setChecked(true);
    QCOMPARE(stores.count(), 0);

    // Standalone connects leave the hosted-only widgets out.
    row->slotConnectElements();
    row->form().initvalue->setValue(13);
    row->form().delay->setValue(13);
    QCOMPARE(stores.count(), 0);
    row->form().slew->setValue(13);
    QCOMPARE(stores.count(), 1);
}

void TestModline::lifetimeConnectionsFollowRecalls()
{
    KeyRig key({preset("A", {{entry(1, "gain"), 2.0}, {entry(1, "velocity"), 33}}), preset("B")});
    const Ui_modlineForm &f = key.rows[0]->form();
    for (int i = 0; i < 3; ++i) {
        key.recall(1);
        key.recall(0);
    }
    // The recall's velocity reaches both boxes, and its gain the preview.
    QCOMPARE(f.notelivevelocity->value(), 33);
    f.raw->setValue(10);
    QCOMPARE(f.result->value(), 20);
    key.recall(1);
    QCOMPARE(f.result->value(), 10);

    QSignalSpy live(f.notelivevelocity, &QSpinBox::valueChanged);
    f.notevelocity->setValue(90);
    QCOMPARE(live.count(), 1);
    QCOMPARE(f.notelivevelocity->value(), 90);
}

void TestModline::deleteStoresTheValueItSets()
{
    KeyRig key({preset("A", {{entry(4, "enable"), 1}, {entry(2, "enable"), 1}})});
    Modline *row = key.rows[3];
    QVERIFY(row->chain().transformValues().enabled);

    for (Modline *other : key.rows)
        other->slotDeleteModline(2, false); // rows 1 and 2 always stay
    QVERIFY(key.rows[1]->form().enable->isChecked());

    QSignalSpy stores(&row->front(), &ModlineRowFront::signalStoreValue);
    for (Modline *other : key.rows)
        other->slotDeleteModline(4, false);
    QCOMPARE(stores.count(), 1);
    QCOMPARE(stores.last(), (QVariantList{entry(4, "enable"), false, -1}));
    QVERIFY(!row->form().enable->isChecked());
    QVERIFY(!row->chain().transformValues().enabled);
    QVERIFY(key.library.isDirty());

    row->slotDeleteModline(4, true);
    QCOMPARE(stores.last().at(1), QVariant(true));
    QCOMPARE(key.working(4, "enable"), QVariant(true));
}

void TestModline::destinationPagesModeAndPortMenus()
{
    KeyRig key({preset("A", {{entry(1, "device"), "Trevasko Share"}})});
    Modline *row = key.rows[0];
    const Ui_modlineForm &f = row->form();
    f.destination->setCurrentText(QStringLiteral("Poly Aftertouch"));
    QCOMPARE(f.deviceViews->currentWidget(), f.polyDeviceView);
    QCOMPARE(f.deviceViewLabels->currentIndex(), 10);
    f.destination->setCurrentText(QStringLiteral("X Inc Set"));
    QCOMPARE(f.deviceViews->currentIndex(), 0);
    QCOMPARE(f.deviceViewLabels->currentIndex(), 0);

    QCOMPARE(f.table->count(), 9);
    QCOMPARE(f.source->itemText(1), QStringLiteral("Pressure Live"));
    QVERIFY(f.initmode->isEnabled() && f.delay->isEnabled());

    // Port menus list the map's names in its order; a stored port no longer
    // offered leaves its menu empty at the next recall.
    QCOMPARE(f.notedevice->itemText(0), QStringLiteral("TRCOM Port 1"));
    QCOMPARE(f.notedevice->count(), 3);
    row->model().setPorts({QStringLiteral("TRCOM Port 1")});
    key.recall(0);
    QCOMPARE(f.controldevice->currentIndex(), -1);
    QCOMPARE(f.mmcdevice->currentIndex(), -1);
}

// A refill that loses the row's choice changes the widgets, but the
// preset keeps what it holds: nothing is stored or marked unsaved, and
// the row still stores the user's next edit.
void TestModline::refillsAreNoEdits()
{
    KeyRig key({preset("A", {{entry(1, "source"), "Pressure Live"}})});
    Modline *row = key.rows[0];
    const Ui_modlineForm &f = row->form();
    QSignalSpy stores(&row->front(), &ModlineRowFront::signalStoreValue);
    QSignalSpy checks(&key.library.library, &PresetInterface::signalPresetDirty);
    row->model().setMenus({QStringLiteral("None")}, {QStringLiteral("None")},
                          {QStringLiteral("Linear")});
    row->model().setPorts({QStringLiteral("Synth")});
    QCOMPARE(f.source->currentIndex(), -1);
    QCOMPARE(f.notedevice->currentIndex(), -1);
    QCOMPARE(stores.count(), 0);
    QCOMPARE(checks.count(), 0);
    f.cc->setValue(f.cc->value() + 1);
    QCOMPARE(stores.count(), 1);
}

void TestModline::hostedRefreshFeedsTheChain()
{
    KeyRig key({preset("A")});
    Modline *row = key.rows[2];
    QSignalSpy announced(&row->chain(), &ModlineChain::signalSetSource);
    row->form().source->setCurrentText(QStringLiteral("Pedal"));
    QCOMPARE(announced.count(), 1);
    QCOMPARE(announced.last(), (QVariantList{"Pedal", 2}));
    QCOMPARE(row->chain().transformValues().source, QStringLiteral("Pedal"));

    // The chain reads the message fields from the widgets as it sends.
    row->form().enable->click();
    row->form().destination->setCurrentText(QStringLiteral("CC"));
    row->form().cc->setValue(21);
    row->form().controlchannel->setValue(3);
    row->chain().slotTransformSource(50, 2, QStringLiteral("Pedal"));
    QCOMPARE(key.log.take(), QStringList{"TRCOM Port 1: B2 15 32"});

    key.applyMode(QStringLiteral("standalone"));
    announced.clear();
    row->form().source->setCurrentText(QStringLiteral("Init"));
    QCOMPARE(announced.count(), 0);
    QCOMPARE(row->chain().transformValues().source, QStringLiteral("Pedal"));
}

// The previews sleep while nothing moves, catch up at once when shown, and
// otherwise refresh once a period at most: a value shows within one period,
// a burst of values shows once per period, with its last value.
void TestModline::previewsRefreshWhenTheChainMoves()
{
    KeyRig key({preset("A", {{entry(1, "enable"), 1},
                             {entry(1, "source"), "Pedal"},
                             {entry(1, "destination"), "None"}})});
    Modline *row = key.rows[0];
    const Ui_modlineForm &f = row->form();
    const auto play = [row](int value) {
        row->chain().slotTransformSource(value, 0, QStringLiteral("Pedal"));
    };
    const auto refreshedAt = std::make_shared<QList<qint64>>();
    QObject::connect(f.raw, &QSpinBox::valueChanged, f.raw,
                     [refreshedAt, &key] { refreshedAt->append(key.time.elapsedMs()); });
    play(40);
    key.time.advance(100);
    QCOMPARE(f.raw->value(), 0);
    QCOMPARE(key.time.activeTimerCount(), 0);

    key.window.show();
    QCOMPARE(f.raw->value(), 40);
    QCOMPARE(f.outputvalue->value(), 40);
    key.time.advance(1000);
    QVERIFY(!row->preview().isRefreshPending());
    QCOMPARE(key.time.activeTimerCount(), 0);

    play(41);
    QVERIFY(row->preview().isRefreshPending());
    key.time.advance(ModlinePreview::kIntervalMs);
    QCOMPARE(f.raw->value(), 41);
    QCOMPARE(f.result->value(), 41);
    QCOMPARE(f.outputvalue->value(), 41);
    QCOMPARE(key.time.activeTimerCount(), 0);

    // A streaming row, one value a millisecond for 100 ms: the chain tells
    // the preview once per refresh, not once per value.
    refreshedAt->clear();
    QSignalSpy told(&row->chain(), &ModlineChain::signalPreviewMoved);
    const qint64 start = key.time.elapsedMs();
    for (int i = 0; i < 100; ++i) {
        play(i % 2 == 0 ? 50 + i / 2 : 0);
        key.time.advance(1);
    }
    QCOMPARE(*refreshedAt, (QList<qint64>{start, start + 33, start + 66, start + 99}));
    QCOMPARE(f.raw->value(), 99);
    // The burst's last value, within a period.
    key.time.advance(ModlinePreview::kIntervalMs);
    QCOMPARE(refreshedAt->size(), 5);
    QCOMPARE(told.count(), 5);
    QCOMPARE(f.raw->value(), 0);
    QCOMPARE(f.outputvalue->value(), 0);
    QCOMPARE(key.time.activeTimerCount(), 0);

    // Hidden, the row wakes nothing, and shows what moved when shown again.
    key.window.hide();
    play(60);
    QCOMPARE(key.time.activeTimerCount(), 0);
    QCOMPARE(told.count(), 5);
    key.window.show();
    QCOMPARE(f.raw->value(), 60);
    play(61);
    QVERIFY(row->preview().isRefreshPending());
    key.time.advance(ModlinePreview::kIntervalMs);
    QCOMPARE(f.raw->value(), 61);
}

// A value page's fields are set up when its destination is first chosen:
// until then the row's model holds what they would show; then they show it,
// on screen, and store their edits as a page set up at once would. The two
// velocity boxes lie on two pages and mirror each other whichever comes
// first.
void TestModline::valuePageSetUpWhenFirstChosen()
{
    KeyRig key({preset("A", {{entry(2, "destination"), "CC"},
                             {entry(2, "cc"), 7},
                             {entry(2, "bankmsb"), 5},
                             {entry(2, "mmcfunction"), "Pause"},
                             {entry(2, "oscroute"), "/x"},
                             {entry(2, "velocity"), 90}})});
    Modline *row = key.rows[1];
    key.window.show();
    const auto child = [row](const char *name) {
        return row->findChild<QWidget *>(QLatin1String(name));
    };
    for (const char *name : {"notenumber", "notevelocity", "notelivevelocity", "bankmsb",
                             "mmcfunction", "oscroute", "polynote", "label_18"})
        QVERIFY2(!child(name), name);
    QCOMPARE(qobject_cast<QSpinBox *>(child("cc"))->value(), 7);
    using D = ModlineDestination;
    const auto chosen = [row](D destination) {
        return row->model().chosen().settings.messageFields(destination);
    };
    QCOMPARE(chosen(D::Bank).number, 5);
    QCOMPARE(row->model().chosen().oscRoute, QStringLiteral("/x"));

    auto *destination = row->findChild<QComboBox *>(QStringLiteral("destination"));
    QSignalSpy stores(&row->front(), &ModlineRowFront::signalStoreValue);
    const auto choose = [&](const char *page) {
        destination->setCurrentText(QLatin1String(page));
        stores.clear();
    };
    choose("Bank");
    auto *bankmsb = qobject_cast<QSpinBox *>(child("bankmsb"));
    QVERIFY(bankmsb && bankmsb->isVisible() && child("label_18")->isVisible());
    QCOMPARE(bankmsb->value(), 5);
    bankmsb->setValue(6);
    QCOMPARE(stores.size(), 1);
    QCOMPARE(stores.last().at(0).toString(), entry(2, "bankmsb"));
    QCOMPARE(stores.last().at(1), QVariant(6));
    QCOMPARE(chosen(D::Bank).number, 6);

    choose("MMC");
    QCOMPARE(qobject_cast<QComboBox *>(child("mmcfunction"))->currentText(),
             QStringLiteral("Pause"));
    choose("OSC");
    QCOMPARE(qobject_cast<QLineEdit *>(child("oscroute"))->text(), QStringLiteral("/x"));

    choose("Note Set");
    auto *velocity = qobject_cast<QSpinBox *>(child("notevelocity"));
    QCOMPARE(velocity->value(), 90);
    velocity->setValue(100);
    choose("Note Live");
    auto *liveVelocity = qobject_cast<QSpinBox *>(child("notelivevelocity"));
    QCOMPARE(liveVelocity->value(), 100);
    liveVelocity->setValue(110);
    QCOMPARE(velocity->value(), 110);
    QCOMPARE(stores.size(), 1);
    QCOMPARE(stores.last().at(0).toString(), entry(2, "velocity"));
    QCOMPARE(key.working(2, "velocity"), QVariant(110));

    // Note Live chosen first on another row: its velocity stores all the same.
    Modline *other = key.rows[3];
    QSignalSpy otherStores(&other->front(), &ModlineRowFront::signalStoreValue);
    other->findChild<QComboBox *>(QStringLiteral("destination"))
        ->setCurrentText(QStringLiteral("Note Live"));
    otherStores.clear();
    auto *otherLive = other->findChild<QSpinBox *>(QStringLiteral("notelivevelocity"));
    QVERIFY(otherLive && otherLive->isVisible());
    otherLive->setValue(111);
    QCOMPARE(otherStores.size(), 1);
    QCOMPARE(otherStores.last().at(0).toString(), entry(4, "velocity"));
    QCOMPARE(key.working(4, "velocity"), QVariant(111));
}

QTEST_MAIN(TestModline)
#include "tst_modline.moc"
