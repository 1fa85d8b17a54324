// The header fields a key and the nav pad share: which entry each field
// stores, connecting them once, the name mirrors, the hosted-only counter,
// recall, and the printable-ASCII names and prefixes.

#include "editor/EditorHeader.h"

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
    explicit Receiver(EditorHeader *&header)
        : m_header(header)
    {}
    QStringList stored;

public slots:
    void slotValueChanged()
    {
        const QString field = m_header->fieldOf(sender());
        stored << m_header->entryName(field) + QLatin1Char('=') +
                      m_header->valueOf(sender()).toString();
    }

private:
    EditorHeader *&m_header;
};

// Keys typed one by one, each carrying its character as text.
void type(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}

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
        header = std::make_unique<EditorHeader>(EditorHeader::Widgets{boxName, windowName, prefix,
                                                                      displayMode, counterMin,
                                                                      counterMax, counterWrap},
                                                QStringLiteral("4_key_"));
        raw = header.get();
    }
    void connect(bool hosted)
    {
        header->connectEdits(&receiver, &Receiver::slotValueChanged, hosted);
    }
    void disconnect() { header->disconnectEdits(&receiver, &Receiver::slotValueChanged); }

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

} // namespace

class TestEditorHeader : public QObject
{
    Q_OBJECT

private slots:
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

        rig.disconnect();
        rig.receiver.stored.clear();
        QTest::keyClicks(rig.boxName, "D");
        QCOMPARE(rig.windowName->text(), QStringLiteral("ABCD"));
        QVERIFY(rig.receiver.stored.isEmpty());
    }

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
        rig.header->recall({}, true);
        QCOMPARE(rig.counterMax->value(), 0);
        QVERIFY(!rig.counterWrap->isChecked());
    }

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
        QWidget *widgets[] = {rig.counterMax, rig.counterMin, rig.counterWrap, rig.windowName,
                              rig.displayMode};
        const QString name = QStringLiteral("4_key_") + field;
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^WARNING: the preset entry \"%1\"")
                                                    .arg(QRegularExpression::escape(name))));
        rig.header->recall({{name, stored}}, true);
        const qsizetype index =
            QStringList{"counter_max", "counter_min", "counter_wrap", "name", "displaymode"}
                .indexOf(field);
        QCOMPARE(FieldValues::stored(widgets[index]), shown);
    }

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
};

QTEST_MAIN(TestEditorHeader)
#include "tst_editorheader.moc"
