// The header fields a key and the nav pad share: which entry each field
// stores, connecting them once, the name mirrors, the hosted-only counter,
// recall, and the printable-ASCII names and prefixes; the engine's recall
// reads a header entry as the real forms' fields show it.

#include "LogCapture.h"
#include "editor/EditorHeader.h"
#include "editor/KeyForms.h"
#include "editor/NavKeyForms.h"
#include "hosted/PresetSettingsReader.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

class Receiver : public QObject
{
    Q_OBJECT
public:
    // Takes a reference to the pointer variable rather than its value. In HeaderRig the receiver
    // is built while `raw` is still null, and the header is assigned to `raw` only later in the
    // constructor body; the slot still sees the real header.
    explicit Receiver(EditorHeader *&header)
        : m_header(header)
    {}
    QStringList stored;

public slots:
    // Turns each stored edit into one "entry=value" line. The sending widget is mapped to its
    // field, and the field to its prefixed entry name. For example, typing "P" into the prefix
    // field records "4_key_prefix=P".
    void slotValueChanged()
    {
        const QString field = m_header->fieldOf(sender());
        stored << m_header->entryName(field) + QLatin1Char('=') +
                      m_header->valueOf(sender()).toString();
    }

private:
    // The referenced pointer must outlive the receiver. In HeaderRig, `raw` is declared before
    // `receiver`, so it is built before it and destroyed after it.
    EditorHeader *&m_header;
};

// Keys typed one by one, each carrying its character as text.
void type(QWidget *widget, const QString &text)
{
    // Each character is sent as a press and a release that carry Qt::Key_unknown and the character
    // as text. A character with no key code, such as é or €, therefore reaches the field's input
    // handling as text alone.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}

// Plain widgets given the same limits as the key window's real form: names of 4 characters, a
// prefix of 2, five display modes and counters from 0 to 127. They are wrapped in an EditorHeader
// whose entries all begin with "4_key_".
struct HeaderRig
{
    HeaderRig()
    {
        windowName->setMaxLength(4);
        boxName->setMaxLength(4);
        prefix->setMaxLength(2);
        displayMode->addItems({"None", "Always", "Once", "Initial/Return", "Immed Param"});
        counterMin->setRange(0, 127);
        counterMax->setRange(0, 127);
        // The Widgets order is box name, window name, prefix, display mode, counter min, counter
        // max, counter wrap. FormHeader passes the real forms' widgets in this same order.
        header = std::make_unique<EditorHeader>(EditorHeader::Widgets{boxName, windowName, prefix,
                                                                      displayMode, counterMin,
                                                                      counterMax, counterWrap},
                                                QStringLiteral("4_key_"));
        // Filled in only after the header exists. The receiver reads the header through its
        // reference to this member.
        raw = header.get();
    }
    // `hosted` also decides whether the counter fields connect. The tests below connect twice to
    // show that no edit is stored twice.
    void connect(bool hosted)
    {
        header->connectEdits(&receiver, &Receiver::slotValueChanged, hosted);
    }
    void disconnect() { header->disconnectEdits(&receiver, &Receiver::slotValueChanged); }

    // Declared first, so it is destroyed last. The header is therefore gone before the form
    // deletes the child widgets it points at.
    QWidget form;
    QLineEdit *boxName = new QLineEdit(&form);
    QLineEdit *windowName = new QLineEdit(&form);
    QLineEdit *prefix = new QLineEdit(&form);
    QComboBox *displayMode = new QComboBox(&form);
    QSpinBox *counterMin = new QSpinBox(&form);
    QSpinBox *counterMax = new QSpinBox(&form);
    QCheckBox *counterWrap = new QCheckBox(&form);
    std::unique_ptr<EditorHeader> header;
    EditorHeader *raw = nullptr;
    Receiver receiver{raw};
};

// A key's or the nav pad's header on its real forms, with their ranges and
// lengths.
template <typename BoxForm, typename WindowForm> struct FormHeader
{
    // Builds the generated key or nav pad forms on two host widgets. The EditorHeader here sees
    // the real lengths and ranges rather than the rig's copies.
    explicit FormHeader(const QString &entryPrefix)
    {
        box.setupUi(&boxHost);
        window.setupUi(&windowHost);
        header = std::make_unique<EditorHeader>(
            EditorHeader::Widgets{box.keyName, window.keyname, window.displayprefix,
                                  window.leddisplaymode, window.counterMin, window.counterMax,
                                  window.counterWrap},
            entryPrefix);
    }
    // The value a field shows for a header field's entry.
    QVariant shown(const QString &field) const
    {
        // If the box name and the window name disagree, an invalid QVariant is returned. That
        // makes the comparison with the expected value fail unless the mirror kept both names
        // equal.
        if (field == QLatin1String("name")) {
            // Both name fields show the same.
            const QString boxName = box.keyName->text();
            return boxName == window.keyname->text() ? QVariant(boxName) : QVariant();
        }
        if (field == QLatin1String("prefix"))
            return window.displayprefix->text();
        // Any field other than name or prefix is read as a counter. Only counter_min and
        // counter_max reach this line in the data rows.
        return field == QLatin1String("counter_min") ? window.counterMin->value()
                                                     : window.counterMax->value();
    }

    QWidget boxHost;
    QWidget windowHost;
    BoxForm box;
    WindowForm window;
    std::unique_ptr<EditorHeader> header;
};

// The same field-to-value mapping as FormHeader::shown, applied to the engine's parsed Header.
// This lets one expected value be compared against both readers.
QVariant engineValue(const PresetSettingsReader::Header &header, const QString &field)
{
    if (field == QLatin1String("name"))
        return header.name;
    if (field == QLatin1String("prefix"))
        return header.prefix;
    return field == QLatin1String("counter_min") ? header.counter.min : header.counter.max;
}

} // namespace

class TestEditorHeader : public QObject
{
    Q_OBJECT

private slots:
    // The second connect must not add a second connection. Index 4 of the display modes is "Immed
    // Param", and the stored list follows the order of the edits.
    void eachEditStoresItsEntryOnceHoweverOftenConnected()
    {
        HeaderRig rig;
        rig.connect(true);
        rig.connect(true);
        QTest::keyClicks(rig.prefix, "P");
        rig.displayMode->setCurrentIndex(4);
        rig.counterMin->setValue(3);
        rig.counterMax->setValue(9);
        rig.counterWrap->click();
        QCOMPARE(
            rig.receiver.stored,
            (QStringList{"4_key_prefix=P", "4_key_displaymode=Immed Param", "4_key_counter_min=3",
                         "4_key_counter_max=9", "4_key_counter_wrap=true"}));
    }

    // The box name stores on typing and mirrors into the window name, which
    // stores on every change; the window name mirrors back. The mirrors
    // outlive a disconnect and are made once.
    void nameMirrorsBothWaysAndStays()
    {
        // Typing "AB" gives four stores: each keystroke stores once from the box and once from the
        // window it mirrors into. Typing "C" into the window stores only once, because the
        // mirrored box text does not come from typing.
        HeaderRig rig;
        rig.connect(true);
        rig.connect(false);
        QTest::keyClicks(rig.boxName, "AB");
        QCOMPARE(rig.windowName->text(), QStringLiteral("AB"));
        QCOMPARE(rig.receiver.stored,
                 (QStringList{"4_key_name=A", "4_key_name=A", "4_key_name=AB", "4_key_name=AB"}));
        rig.receiver.stored.clear();
        QTest::keyClicks(rig.windowName, "C");
        QCOMPARE(rig.boxName->text(), QStringLiteral("ABC"));
        QCOMPARE(rig.receiver.stored, QStringList{"4_key_name=ABC"});

        // After the disconnect, typing still mirrors into the window name, but nothing is
        // recorded.
        rig.disconnect();
        rig.receiver.stored.clear();
        QTest::keyClicks(rig.boxName, "D");
        QCOMPARE(rig.windowName->text(), QStringLiteral("ABCD"));
        QVERIFY(rig.receiver.stored.isEmpty());
    }

    // A standalone connect leaves the counter unconnected, so setting min to 5 records nothing. A
    // later disconnect removes the hosted counter connections together with the others.
    void counterConnectsOnlyWhenHostedAndAlwaysDisconnects()
    {
        HeaderRig rig;
        rig.connect(false);
        rig.counterMin->setValue(5);
        QVERIFY(rig.receiver.stored.isEmpty());
        rig.connect(true);
        rig.disconnect(); // as if the mode had changed in between
        rig.counterMin->setValue(6);
        rig.counterWrap->click();
        rig.prefix->setText(QStringLiteral("X"));
        QVERIFY(rig.receiver.stored.isEmpty());
    }

    void recallSetsFieldsAndStoresNothing()
    {
        HeaderRig rig;
        const QVariantMap preset{{"4_key_name", "KEY4"},        {"4_key_prefix", "k4"},
                                 {"4_key_displaymode", "Once"}, {"4_key_counter_min", 2},
                                 {"4_key_counter_max", 200},    {"4_key_counter_wrap", 1}};
        // A counter_max of 200 shows as 127, the spin box maximum, and a stored 1 checks the wrap
        // box.
        rig.header->recall(preset, true);
        QCOMPARE(rig.boxName->text(), QStringLiteral("KEY4"));
        QCOMPARE(rig.windowName->text(), QStringLiteral("KEY4"));
        QCOMPARE(rig.prefix->text(), QStringLiteral("k4"));
        QCOMPARE(rig.displayMode->currentText(), QStringLiteral("Once"));
        QCOMPARE(rig.counterMin->value(), 2);
        QCOMPARE(rig.counterMax->value(), 127);
        QVERIFY(rig.counterWrap->isChecked());

        // Standalone leaves the counter alone; a missing or wrong-case
        // display mode selects nothing; missing text reads empty.
        rig.header->recall({{"4_key_displaymode", "once"}}, false);
        QCOMPARE(rig.displayMode->currentIndex(), -1);
        QCOMPARE(rig.boxName->text(), QString());
        QCOMPARE(rig.counterMin->value(), 2);
        QVERIFY(rig.counterWrap->isChecked());
        // An empty hosted recall sets the counter max to 0 and unchecks wrap. A missing counter
        // entry therefore reads as zero rather than leaving the field as it was.
        rig.header->recall({}, true);
        QCOMPARE(rig.counterMax->value(), 0);
        QVERIFY(!rig.counterWrap->isChecked());
    }

    // Each row gives a stored value that a field cannot hold as it is, together with what the
    // field shows afterwards. Every such row must log exactly one warning naming the entry.
    void recallBoundsWhatTheFieldsCannotShow_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("shown");
        QTest::newRow("counter max above 2^32")
            << "counter_max" << QVariant(qint64(4294967396)) << QVariant(127);
        QTest::newRow("counter max 1e300") << "counter_max" << QVariant(1e300) << QVariant(127);
        QTest::newRow("counter min below -2^32")
            << "counter_min" << QVariant(qint64(-4294967291)) << QVariant(0);
        QTest::newRow("counter min not a number")
            << "counter_min" << QVariant(qQNaN()) << QVariant(0);
        QTest::newRow("wrap as a text")
            << "counter_wrap" << QVariant(QStringLiteral("1")) << QVariant(false);
        QTest::newRow("name as a number") << "name" << QVariant(12) << QVariant(QString());
        QTest::newRow("display mode as a number")
            << "displaymode" << QVariant(2) << QVariant(QString());
    }
    void recallBoundsWhatTheFieldsCannotShow()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, shown);
        HeaderRig rig;
        // The order of this array must match the list searched below. The field name then picks
        // its own widget by index.
        QWidget *widgets[] = {rig.counterMax, rig.counterMin, rig.counterWrap, rig.windowName,
                              rig.displayMode};
        const QString name = QStringLiteral("4_key_") + field;
        // The entry name is escaped so that it is matched literally at the start of the expected
        // warning. Any other warning makes the test fail.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^WARNING: the preset entry \"%1\"")
                                                    .arg(QRegularExpression::escape(name))));
        rig.header->recall({{name, stored}}, true);
        const qsizetype index =
            QStringList{"counter_max", "counter_min", "counter_wrap", "name", "displaymode"}
                .indexOf(field);
        QCOMPARE(FieldValues::stored(widgets[index]), shown);
    }

    // The accented letters and the euro sign are dropped, while "~" and digits stay. The box
    // filters its input, and the window name receives the filtered text through the mirror.
    void namesAndPrefixTakePrintableAsciiOnly()
    {
        HeaderRig rig;
        rig.connect(true);
        type(rig.boxName, QString::fromUtf8("A\u00e9~\u20ac1"));
        QCOMPARE(rig.boxName->text(), QStringLiteral("A~1"));
        QCOMPARE(rig.windowName->text(), QStringLiteral("A~1"));
        type(rig.prefix, QString::fromUtf8("\u00fc9"));
        QCOMPARE(rig.prefix->text(), QStringLiteral("9"));
        // A recalled text is cleaned the same way.
        rig.header->recall({{"4_key_name", QString::fromUtf8("\u00e9X")}}, true);
        QCOMPARE(rig.windowName->text(), QStringLiteral("X"));
    }

    // One entry, read by the engine's recall and by the real form's field:
    // both give the value shown, and each reports what a field cannot take
    // once. Text is cut to the field's length, then keeps printable ASCII;
    // an integer entry takes a number or a text holding a decimal integer
    // (as the toolkit converts text to an integer), clamped silently to the
    // field's range unless it lies beyond 32 bits.
    void theEngineReadsAHeaderEntryAsItsFieldShowsIt_data()
    {
        QTest::addColumn<bool>("nav");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("shown");
        QTest::addColumn<bool>("warns");
        const auto row = [](const char *name, bool nav, const char *field, const QVariant &stored,
                            const QVariant &shown, bool warns = false) {
            QTest::newRow(name) << nav << QString::fromLatin1(field) << stored << shown << warns;
        };
        const auto text = [](const char *utf8) { return QVariant(QString::fromUtf8(utf8)); };
        row("name drops what the display cannot show", false, "name", text("Z\u00fc\u20acx"),
            QStringLiteral("Zx"));
        row("name cut before it is cleaned", false, "name", text("Z\u00fc\u20acxyz"),
            QStringLiteral("Zx"));
        // The emoji is two UTF-16 units, so the four-unit cut keeps "AB" plus the pair and loses
        // "C". Cleaning then drops both units of the pair.
        row("name drops both halves of a pair", false, "name", text("AB\U0001F600C"),
            QStringLiteral("AB"));
        // Cutting "N\tav1" to four gives "N\tav", and dropping the tab leaves "Nav".
        row("nav name drops a tab", true, "name", text("N\tav1"), QStringLiteral("Nav"));
        row("plain name cut", true, "name", text("ABCDEF"), QStringLiteral("ABCD"));
        row("prefix", false, "prefix", text("\u00e99"), QStringLiteral("9"));
        row("nav prefix with nothing shown", true, "prefix", text("\u00fc\u20ac"), QString());

        row("counter max as text", false, "counter_max", text("90"), 90);
        row("blanks and a sign around digits", false, "counter_max", text(" +5 "), 5);
        row("leading zeros", true, "counter_min", text("007"), 7);
        row("negative text clamped", false, "counter_min", text("-3"), 0);
        row("text past the range clamped", false, "counter_max", text("300"), 127);
        row("number past the range clamped", false, "counter_max", 300, 127);
        // The nav pad's counter maximum is 12, so a stored 127 is clamped silently to 12 with no
        // warning.
        row("the factory's pad maximum", true, "counter_max", 127, 12);
        row("pad maximum as text", true, "counter_max", text("12"), 12);
        row("a real is rounded", false, "counter_max", 90.6, 91);
        // 2147483647 still fits in 32 bits, so it is clamped to 127 silently. One more, on the
        // "beyond 32 bits" row, is clamped the same way but warns.
        row("the largest 32-bit integer", false, "counter_max", qint64(2147483647), 127);

        // Text that is not a plain decimal integer reads as 0 and logs a warning.
        row("a point is no integer", false, "counter_max", text("90.0"), 0, true);
        row("an exponent is no integer", false, "counter_max", text("1e2"), 0, true);
        row("hex is no integer", true, "counter_min", text("0x5"), 0, true);
        row("empty text is no integer", false, "counter_min", text(""), 0, true);
        row("a word is no integer", true, "counter_max", text("five"), 0, true);
        row("beyond 32 bits", false, "counter_max", qint64(2147483648), 127, true);
        row("beyond 32 bits as text", true, "counter_max", text("4294967396"), 12, true);
        row("beyond 32 bits below", false, "counter_min", qint64(-2147483649), 0, true);
    }
    void theEngineReadsAHeaderEntryAsItsFieldShowsIt()
    {
        QFETCH(bool, nav);
        QFETCH(QString, field);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, shown);
        QFETCH(bool, warns);
        const QString prefix = nav ? QStringLiteral("nav_") : QStringLiteral("4_key_");
        const QVariantMap preset{{prefix + field, stored}};
        using PresetSettingsReader::HeaderRanges;
        // The capture counts warnings from both readers together. After the engine's read, a
        // warning row holds one warning, and after the form's recall it holds two.
        LogCapture log;

        const PresetSettingsReader::Header engine = PresetSettingsReader::header(
            preset, prefix, nav ? HeaderRanges::nav() : HeaderRanges::key());
        QCOMPARE(engineValue(engine, field), shown);
        QCOMPARE(log.warnings().size(), warns ? 1 : 0);

        QVariant fieldShows;
        // The two branches are needed because FormHeader's template arguments differ between the
        // key's forms and the nav pad's forms.
        if (nav) {
            FormHeader<Ui_navBoxForm, Ui_navKeyWindowForm> form(prefix);
            form.header->recall(preset, true);
            fieldShows = form.shown(field);
        } else {
            FormHeader<Ui_keyBoxForm, Ui_keyWindowForm> form(prefix);
            form.header->recall(preset, true);
            fieldShows = form.shown(field);
        }
        QCOMPARE(fieldShows, shown);
        QCOMPARE(log.warnings().size(), warns ? 2 : 0);
    }
};

QTEST_MAIN(TestEditorHeader)
#include "tst_editorheader.moc"
