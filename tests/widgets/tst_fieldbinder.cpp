// The one field binder every form uses: the recall rule (type, finiteness,
// bounds before any cast, one "WARNING: " line) and a policy table walking
// a form (value displays, a scaled slider, radios by name, no internal
// widgets).

#include "LogCapture.h"
#include "widgets/FieldBinder.h"

#include <QLabel>
#include <QTest>

#include <limits>

namespace {

// Records the emitting object of every slot call, so a test can compare both the order and the
// number of edits a binder forwards.
class Receiver : public QObject
{
    Q_OBJECT
public:
    // One entry per call with duplicates kept, so a connection made twice would show each edit
    // twice.
    QList<const QObject *> senders;

public slots:
    void slotValueChanged() { senders << sender(); }
};

struct Form
{
    // These ranges set the expected values in the data table: channel 1..16 turns 40 into 16, the
    // slider's 0..200 at scale 0.01 caps a recall at 2.0, and gain is clamped to -127..127.
    Form()
    {
        spin->setRange(1, 16);
        display->setRange(0, 127);
        slider->setRange(0, 200);
        doubleSpin->setRange(-127.0, 127.0);
        menu->addItems({"None", "Once"});
        // The pair starts on mode_a, so checking mode_b later toggles both radios.
        radioA->setChecked(true);
        // The name "tab" contains no "mode", so the Contains row skips it and the later isField =
        // false row decides it.
        tab->setObjectName(QStringLiteral("tab"));
    }

    // Parents each widget to root, so the form walk and findChild reach it and root deletes it.
    template <typename W> W *make(const char *name)
    {
        auto *widget = new W(&root);
        widget->setObjectName(QLatin1String(name));
        return widget;
    }

    // Declared before the pointer members because they are initialised in declaration order and
    // each make call uses &root.
    QWidget root;
    QSpinBox *spin = make<QSpinBox>("channel");
    QSpinBox *display = make<QSpinBox>("inputvalue");
    QSlider *slider = make<QSlider>("gain_slider");
    QDoubleSpinBox *doubleSpin = make<QDoubleSpinBox>("gain");
    QComboBox *menu = make<QComboBox>("displaymode");
    QLineEdit *edit = make<QLineEdit>("name");
    QCheckBox *check = make<QCheckBox>("wrap");
    QRadioButton *radioA = make<QRadioButton>("mode_a");
    QRadioButton *radioB = make<QRadioButton>("mode_b");
    // Tabs of their own, apart from the pair.
    QWidget *tabs = make<QWidget>("tabs");
    // A descendant of root through tabs rather than a direct child, so the walk must still see it
    // and the policy must still reject it.
    QRadioButton *tab = new QRadioButton(tabs);
};

// Rows are tried in order and the first match wins: a SpinValue whose name contains "value" is an
// unconnected value display, gain_slider becomes field "level" scaled by 0.01, toggles named with
// "mode" are fields, other toggles are not, and the empty row takes the rest.
QList<FieldBinder::Rule> policy()
{
    using Change = FieldBinder::Change;
    using Match = FieldBinder::Rule::Match;
    return {
        {.kind = Change::SpinValue, .name = "value", .match = Match::Contains, .connected = false},
        {.kind = Change::SliderValue, .name = "gain_slider", .field = "level", .scale = 0.01},
        {.kind = Change::Toggled, .name = "mode", .match = Match::Contains},
        {.kind = Change::Toggled, .isField = false},
        {},
    };
}

} // namespace

class TestFieldBinder : public QObject
{
    Q_OBJECT

private slots:
    void recallReadsEveryFormByOneRule_data();
    void recallReadsEveryFormByOneRule();
    void policyTableDecidesFieldsAndEdits();
    void lateWidgetsFollowTheWalkedTable();
};

void TestFieldBinder::recallReadsEveryFormByOneRule_data()
{
    // The widget's object name, the entry handed to recall, what valueOf must then give, and
    // whether exactly one warning is expected.
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QVariant>("entry");
    QTest::addColumn<QVariant>("shown");
    QTest::addColumn<bool>("warns");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("in range") << "channel" << QVariant(7) << QVariant(7) << false;
    QTest::newRow("missing: the minimum") << "channel" << QVariant() << QVariant(1) << false;
    // 4294967297 cut to 32 bits would be 1; the expected 16 and the warning show the bounds are
    // applied before any cast.
    QTest::newRow("2^32 + 1 is the maximum, not 1")
        << "channel" << QVariant(qint64(4294967297)) << QVariant(16) << true;
    QTest::newRow("below -2^32 is the minimum")
        << "channel" << QVariant(qint64(-4294967291)) << QVariant(1) << true;
    QTest::newRow("1e300 is the maximum") << "channel" << QVariant(1e300) << QVariant(16) << true;
    QTest::newRow("a real is rounded") << "channel" << QVariant(6.6) << QVariant(7) << false;
    // A number that fits in 32 bits is clamped to the range without a warning; only values beyond
    // 32 bits warn, as the -1e9 and -1e10 gain rows also show.
    QTest::newRow("past the range: the maximum, silently")
        << "channel" << QVariant(40) << QVariant(16) << false;
    QTest::newRow("a numeric text reads as its number")
        << "channel" << QVariant(QStringLiteral("5")) << QVariant(5) << false;
    QTest::newRow("a numeric text past the range")
        << "channel" << QVariant(QStringLiteral(" 40")) << QVariant(16) << false;
    // A rejected integer entry shows 1 on channel, though the spin box was set to 9 beforehand, so
    // the old value is not kept.
    QTest::newRow("a text with a point is no integer")
        << "channel" << QVariant(QStringLiteral("5.0")) << QVariant(1) << true;
    // The toolkit's conversion stops at a NUL; the digits before it are no
    // integer on their own.
    QTest::newRow("a NUL after the digits is no integer")
        << "channel" << QVariant(QStringLiteral("6") + QChar(0)) << QVariant(1) << true;
    QTest::newRow("a NUL between the digits is no integer")
        << "channel" << QVariant(QStringLiteral("1") + QChar(0) + QStringLiteral("2"))
        << QVariant(1) << true;
    // Rejected reals show 0.0 on gain, not its minimum of -127.
    QTest::newRow("nan text as a real")
        << "gain" << QVariant(QStringLiteral("nan")) << QVariant(0.0) << true;
    QTest::newRow("nan as a real") << "gain" << QVariant(nan) << QVariant(0.0) << true;
    QTest::newRow("-inf as a real") << "gain" << QVariant(-qInf()) << QVariant(0.0) << true;
    QTest::newRow("real past the range") << "gain" << QVariant(-1e9) << QVariant(-127.0) << false;
    QTest::newRow("real beyond 32 bits") << "gain" << QVariant(-1e10) << QVariant(-127.0) << true;
    // A real from text: a decimal by the integer's rule, with one point.
    const auto realText = [](const char *name, const QString &text, double shown, bool warns) {
        QTest::newRow(name) << "gain" << QVariant(text) << QVariant(shown) << warns;
    };
    realText("a real as text, blanks around", QStringLiteral(" 0.5 "), 0.5, false);
    realText("a real as integer text", QStringLiteral("-5"), -5.0, false);
    realText("a real as text without a leading digit", QStringLiteral("+.25"), 0.25, false);
    realText("a real text past the range", QStringLiteral("300.5"), 127.0, false);
    // Hex, exponents and inf are all rejected for reals, even where a general number parser would
    // accept them.
    realText("hex is no real", QStringLiteral("0x1"), 0.0, true);
    realText("an exponent is no real", QStringLiteral("1e400"), 0.0, true);
    realText("a small exponent is no real either", QStringLiteral("1e2"), 0.0, true);
    realText("inf text is no real", QStringLiteral("-inf"), 0.0, true);
    realText("a tail after the digits", QStringLiteral("0.5abc"), 0.0, true);
    realText("a NUL after the digits", QStringLiteral("0.5") + QChar(0), 0.0, true);
    realText("two points", QStringLiteral("1.2.3"), 0.0, true);
    realText("a point alone", QStringLiteral(" . "), 0.0, true);
    realText("a group separator", QStringLiteral("1,5"), 0.0, true);
    // A 1 followed by 400 zeros is beyond a double's range and is rejected.
    realText("digits past a real's range", QStringLiteral("1") + QString(400, u'0'), 0.0, true);
    // 0.29 at scale 0.01 is 29 slider steps, which read back as 0.29.
    QTest::newRow("scaled slider, rounded")
        << "gain_slider" << QVariant(0.29) << QVariant(0.29) << false;
    QTest::newRow("scaled slider past the range")
        << "gain_slider" << QVariant(3.0) << QVariant(2.0) << false;
    // 4e9 is beyond 32 bits, so it warns as well as being clamped to 2.0.
    QTest::newRow("scaled slider beyond")
        << "gain_slider" << QVariant(4e9) << QVariant(2.0) << true;
    QTest::newRow("scaled slider reads a real as text")
        << "gain_slider" << QVariant(QStringLiteral("0.29 ")) << QVariant(0.29) << false;
    QTest::newRow("scaled slider reads no exponent")
        << "gain_slider" << QVariant(QStringLiteral("1e0")) << QVariant(0.0) << true;
    QTest::newRow("menu by exact text") << "displaymode" << QVariant(QStringLiteral("Once"))
                                        << QVariant(QStringLiteral("Once")) << false;
    // A number is not read as a menu index; the menu shows no text and a warning is logged.
    QTest::newRow("menu given a number")
        << "displaymode" << QVariant(1) << QVariant(QString()) << true;
    QTest::newRow("text given a number") << "name" << QVariant(12) << QVariant(QString()) << true;
    // Any non-zero number is true, while nan and the text "true" are both rejected and read as
    // false.
    QTest::newRow("truth from a number") << "wrap" << QVariant(2) << QVariant(true) << false;
    QTest::newRow("truth from nan") << "wrap" << QVariant(nan) << QVariant(false) << true;
    QTest::newRow("truth from a text")
        << "wrap" << QVariant(QStringLiteral("true")) << QVariant(false) << true;
}

void TestFieldBinder::recallReadsEveryFormByOneRule()
{
    QFETCH(QString, widget);
    QFETCH(QVariant, entry);
    QFETCH(QVariant, shown);
    QFETCH(bool, warns);
    Form form;
    // Checked and set to 9 first, so rows that expect false or 1 prove the recall replaced the
    // earlier state.
    form.check->setChecked(true);
    form.spin->setValue(9);
    FieldBinder binder(QStringLiteral("setting"));
    binder.bindForm(&form.root, policy());
    const FieldBinder::Field *field = binder.fieldOf(form.root.findChild<QWidget *>(widget));
    QVERIFY(field);
    LogCapture log;
    // Entries get an "x_" prefix, and the warning must quote that prefixed name.
    binder.recall(*field, entry, QStringLiteral("x_") + field->name);
    QCOMPARE(binder.valueOf(*field), shown);
    const QStringList warnings = log.warnings();
    QCOMPARE(warnings.size(), warns ? 1 : 0);
    if (warns)
        QVERIFY(warnings.first().startsWith(QStringLiteral("WARNING: the setting \"x_%1\"").arg(field->name)));
}

void TestFieldBinder::policyTableDecidesFieldsAndEdits()
{
    Form form;
    FieldBinder binder(QStringLiteral("setting"));
    binder.bindForm(&form.root, policy());

    // Walk order; the tab button is no field; no widget Qt builds inside a
    // spin box or menu is one.
    QStringList names;
    for (const FieldBinder::Field &field : binder.fields())
        names << field.name;
    // Fields follow construction order, the slider appears under its field name "level", and the
    // tab radio is absent.
    QCOMPARE(names, QStringList({"channel", "inputvalue", "level", "gain", "displaymode", "name",
                                 "wrap", "mode_a", "mode_b"}));
    QVERIFY(!binder.fieldOf(form.tab));
    // The line edit Qt builds inside a spin box is never bound.
    QVERIFY(!binder.fieldOf(form.spin->findChild<QLineEdit *>()));

    Receiver receiver;
    binder.connectEdits(&receiver, &Receiver::slotValueChanged);
    // Connected twice, yet each edit appears once in the expected list.
    binder.connectEdits(&receiver, &Receiver::slotValueChanged);
    form.spin->setValue(3);
    // inputvalue matched the unconnected "value" row, so its changes reach no slot.
    form.display->setValue(99); // a value display: no edit
    form.slider->setValue(150);
    // mode_a unchecks as mode_b checks, so both are recorded, mode_a first.
    form.radioB->setChecked(true); // both radios of the pair toggle
    form.tab->setChecked(true);
    // Only a click counts as an edit, so the programmatic check is not recorded while the click
    // that follows is.
    form.check->setChecked(true); // only a click is an edit
    form.check->click();
    QCOMPARE(receiver.senders, (QList<const QObject *>{form.spin, form.slider, form.radioA,
                                                       form.radioB, form.check}));
    // The slider's 150 at scale 0.01 reads back as 1.5.
    QCOMPARE(binder.valueOf(*binder.fieldOf(form.slider)), QVariant(1.5));

    // A recall of the whole form by entry prefix; disconnected, it edits
    // nothing.
    binder.disconnectEdits(&receiver, &Receiver::slotValueChanged);
    receiver.senders.clear();
    // Only entries starting with "p_" are read: level 0.5 becomes slider step 50, and inputvalue,
    // absent here, drops from 99 to 0, its minimum.
    binder.recallAll({{"p_channel", 12}, {"p_level", 0.5}, {"p_mode_a", true}}, "p_");
    QVERIFY(receiver.senders.isEmpty());
    QCOMPARE(form.spin->value(), 12);
    QCOMPARE(form.slider->value(), 50);
    QCOMPARE(form.display->value(), 0);
    QVERIFY(form.radioA->isChecked());
}

void TestFieldBinder::lateWidgetsFollowTheWalkedTable()
{
    Form form;
    FieldBinder binder(QStringLiteral("setting"));
    auto *page = form.make<QWidget>("page");
    auto *early = new QSpinBox(page);
    early->setObjectName(QStringLiteral("early"));
    // bindLate has no table to apply before bindForm, so it returns false.
    QVERIFY(!binder.bindLate(early)); // no table walked yet
    binder.bindForm(&form.root, policy());
    // Nine fields from the walk.
    const qsizetype walked = binder.fields().size();

    // Set up after the walk, each is decided by the row the walk would have
    // applied: the first that matches.
    struct Late
    {
        QWidget *widget;
        const char *field; // nullptr: no field
        bool connected;
        double scale;
    };
    const auto make = [page](QWidget *widget, const char *name) {
        widget->setParent(page);
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    // outputvalue hits the unconnected "value" row, mode_c the "mode" toggle row, other the
    // isField = false row, and port the empty row; labelvalue contains "value" but is no spin box,
    // so it gets no field.
    const Late late[] = {
        {make(new QSpinBox, "outputvalue"), "outputvalue", false, 1.0},
        {make(new QSlider, "gain_slider"), "level", true, 0.01},
        {make(new QRadioButton, "mode_c"), "mode_c", true, 1.0},
        {make(new QRadioButton, "other"), nullptr, true, 1.0},
        {make(new QLabel, "labelvalue"), nullptr, true, 1.0},
        {make(new QSpinBox, "port"), "port", true, 1.0},
    };
    for (const Late &expected : late) {
        const QString name = expected.widget->objectName();
        QCOMPARE(binder.bindLate(expected.widget), expected.field != nullptr);
        const FieldBinder::Field *field = binder.fieldOf(expected.widget);
        QCOMPARE(field != nullptr, expected.field != nullptr);
        if (!field)
            continue;
        QCOMPARE(field->name, QLatin1String(expected.field));
        QCOMPARE(field->connected, expected.connected);
        QCOMPARE(field->scale, expected.scale);
        // A widget already bound is rejected the second time.
        QVERIFY2(!binder.bindLate(expected.widget), qPrintable(name)); // once only
    }
    // Four late fields: outputvalue, level, mode_c and port.
    QCOMPARE(binder.fields().size(), walked + 4);
}

QTEST_MAIN(TestFieldBinder)
#include "tst_fieldbinder.moc"
