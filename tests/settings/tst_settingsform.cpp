// The settings window's form as a user meets it: the names the settings are
// kept under, the ranges and items of the editing widgets, the pages and
// the selections that must always hold.

#include "settings/FactorySettings.h"
#include "settings/SettingsForm.h"

#include "MenuItems.h"

#include <QApplication>
#include <QComboBox>
#include <QSet>
#include <QTest>

namespace {

// The names under which the window stores values: the editing widgets that
// are not value displays, the sensitivity slider under "global_gain".
QSet<QString> storedNames(const QWidget &window)
{
    // Keyed by object name, so a widget found twice or two widgets with one name count once.
    QSet<QString> names;
    const auto add = [&](const QWidget *w) { names.insert(w->objectName()); };
    // Spin boxes whose names contain "value" are left out, such as the MIDI rows' inputvalue boxes
    // and livepedalvalue, along with Qt's own "qt_" children.
    for (const auto *box : window.findChildren<QSpinBox *>()) {
        if (!box->objectName().contains(QLatin1String("value")) &&
            !box->objectName().startsWith(QLatin1String("qt_")))
            add(box);
    }
    // Check boxes and combo boxes are taken without any filter, so every one of them must have a
    // factory value or be named in the expected difference below.
    for (const auto *box : window.findChildren<QCheckBox *>())
        add(box);
    for (const auto *menu : window.findChildren<QComboBox *>())
        add(menu);
    // The "qt_" filter drops the line edit Qt places inside each spin box, which is not a stored
    // setting.
    for (const auto *edit : window.findChildren<QLineEdit *>()) {
        if (!edit->objectName().startsWith(QLatin1String("qt_")))
            add(edit);
    }
    // Only the key safety radio buttons carry "mode" in their names, so the page tabs such as
    // settingsglobalbutton are not counted.
    for (const auto *button : window.findChildren<QRadioButton *>()) {
        if (button->objectName().contains(QLatin1String("mode")))
            add(button);
    }
    // The slider itself is named global_gain_slider and is never collected by type; its stored
    // name is added here by hand.
    names.insert(QStringLiteral("global_gain"));
    return names;
}

} // namespace

class SettingsFormTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function, so clicks and edits in one test never reach the next; ui is
    // reset before setupUi so every pointer refers to the new window's widgets.
    void init()
    {
        window = std::make_unique<QWidget>();
        ui = Ui_settingsForm();
        ui.setupUi(window.get());
    }
    // Deletes the window and all its children; ui's pointers are left dangling until the next init
    // refills them.
    void cleanup() { window.reset(); }

    void pagesInTheirOrderWithTheGlobalTabSelected()
    {
        QCOMPARE(window->objectName(), QStringLiteral("settingsForm"));
        // The stack must hold exactly four pages, in the order the list below gives.
        QCOMPARE(ui.settingsViews->count(), 4);
        const QStringList pages{"settingsglobalpage", "settingskeypage", "settingsinputpage",
                                "settingspedalpage"};
        for (int page = 0; page < 4; ++page)
            QCOMPARE(ui.settingsViews->widget(page)->objectName(), pages[page]);
        QVERIFY(ui.settingsglobalbutton->isChecked());
        // Clicking another tab unchecks the global one, so the tabs are exclusive among
        // themselves.
        ui.settingspedalbutton->click();
        QVERIFY(ui.settingspedalbutton->isChecked());
        QVERIFY(!ui.settingsglobalbutton->isChecked());
    }

    void keySafetyKeepsExactlyOneSelection()
    {
        // Multiple key mode is the selection the form starts with.
        QVERIFY(ui.multiplekeymode->isChecked());
        ui.adjacentkeymode->click();
        QVERIFY(ui.adjacentkeymode->isChecked());
        QVERIFY(!ui.multiplekeymode->isChecked());
        // Clicking an already checked button and then unchecking it in code both leave it checked,
        // because the exclusive group always keeps one button selected.
        ui.adjacentkeymode->click();
        ui.adjacentkeymode->setChecked(false);
        QVERIFY(ui.adjacentkeymode->isChecked());
        QVERIFY(!ui.keylockoutmode->isChecked());
        // The tabs are a group of their own.
        QVERIFY(ui.settingsglobalbutton->isChecked());
    }

    void keyAndNavBoxesHoldZeroTo127()
    {
        // The names are one-based while the arrays are zero-based: keySettings[0][OnThresh] must
        // be named "key1_settings_onthresh".
        for (int key = 0; key < trevasko::kKeyCount; ++key) {
            for (int f = 0; f < Ui_settingsForm::KeyFieldCount; ++f) {
                const QSpinBox *box = ui.keySettings[key][f];
                QCOMPARE(box->objectName(), QStringLiteral("key%1_settings_%2")
                                                .arg(key + 1)
                                                .arg(QLatin1String(Ui_settingsForm::keyFieldName(
                                                    Ui_settingsForm::KeyField(f)))));
                QCOMPARE(box->minimum(), 0);
                QCOMPARE(box->maximum(), 127);
            }
        }
        // The tenth key row is labelled "0" rather than "10", and its boxes share that label's
        // parent.
        QCOMPARE(ui.keyRowLabels[9]->text(), QStringLiteral("0"));
        QCOMPARE(ui.keySettings[9][Ui_settingsForm::OffThresh]->parent(),
                 ui.keyRowLabels[9]->parent());
        // The nav arrays are indexed by direction, and each name spells the direction out.
        QCOMPARE(ui.navOnThresh[Ui_settingsForm::West]->objectName(),
                 QStringLiteral("nav_west_settings_onthresh"));
        QCOMPARE(ui.navOffThresh[Ui_settingsForm::South]->objectName(),
                 QStringLiteral("nav_south_settings_offthresh"));
        QCOMPARE(ui.nav_settings_yaccel->maximum(), 127);
        // Typing past the range cannot make an entry outside it.
        QSpinBox *box = ui.keySettings[0][Ui_settingsForm::OnThresh];
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("500"));
        box->interpretText();
        QVERIFY(box->value() <= 127);
    }

    void sensitivitySliderTakesItsValueOnRelease()
    {
        QCOMPARE(ui.global_gain_slider->minimum(), 0);
        QCOMPARE(ui.global_gain_slider->maximum(), 500);
        // With tracking off, the slider reports a new value only when the handle is released.
        QVERIFY(!ui.global_gain_slider->hasTracking());
        QCOMPARE(ui.global_gain_resetbutton->text(), QStringLiteral("RESET SENSITIVITY"));
    }

    void midiRowsOfferTheirChoices()
    {
        for (int line = 0; line < trevasko::kInputLineCount; ++line) {
            const Ui_settingsForm::MidiRow &row = ui.midiRows[line];
            const QString prefix = QStringLiteral("midi%1_settings_").arg(QChar(u'a' + line));
            QCOMPARE(row.device->objectName(), prefix + "device");
            QCOMPARE(row.letter->text(), QString(QChar(u'A' + line)));
            // Until menus are populated, each device menu offers one item only.
            QCOMPARE(itemsOf(row.device), QStringList{"IAC Driver Bus"});
            QCOMPARE(itemsOf(row.messagetype), (QStringList{"Note", "CC", "Program Change"}));
            QCOMPARE(row.messagetype->currentText(), QStringLiteral("Note"));
            QCOMPARE(row.channel->minimum(), 1);
            QCOMPARE(row.channel->maximum(), 16);
            QCOMPARE(row.number->maximum(), 127);
            QCOMPARE(row.inputvalue->objectName(), prefix + "inputvalue");
        }
        // The OSC frame starts disabled, with the address 127.x.x.1 and consecutive out and in
        // ports.
        QVERIFY(!ui.oscinputframe->isEnabled());
        QCOMPARE(ui.osc_ip[0]->value(), 127);
        QCOMPARE(ui.osc_ip[3]->value(), 1);
        QCOMPARE(ui.osc_ip[1]->maximum(), 255);
        QCOMPARE(ui.osc_out_port->value(), 32123);
        QCOMPARE(ui.osc_in_port->value(), 32124);
        QCOMPARE(ui.osc_in_port->maximum(), 65536);
    }

    void pedalPageTexts()
    {
        QCOMPARE(ui.startcalibration_button->text(), QStringLiteral("START CALIBRATION"));
        QCOMPARE(ui.resetcalibration_button->text(), QStringLiteral("RESET CALIBRATION"));
        QCOMPARE(ui.rockyourpedal->text(),
                 QStringLiteral("ROCK YOUR PEDAL FROM HEEL TO TOE FOR 5 SECONDS"));
        QCOMPARE(ui.calibrationcomplete->text(), QStringLiteral("COMPLETE"));
        QVERIFY(!ui.livepedalvalue->isEnabled());
        QCOMPARE(ui.livepedalvalue->maximum(), 127);
        QCOMPARE(ui.pedalsmoothing->minimum(), 1);
        QCOMPARE(ui.pedalsmoothing->maximum(), 100);
        QCOMPARE(ui.pedalLiveWidget->parent(), ui.pedal_frame);
    }

    // The factory settings and the window name the same settings: every
    // stored name has a factory value but scene changing, and the factory
    // map's only names no widget carries are the two sensor response ones.
    void factorySettingsNameTheWindowsSettings()
    {
        // Both set differences must match exactly, so a new widget without a factory value, or a
        // new factory key without a widget, fails here.
        const QSet<QString> stored = storedNames(*window);
        const QStringList factoryNames = FactorySettings::map().keys();
        const QSet<QString> factory(factoryNames.begin(), factoryNames.end());
        QCOMPARE(stored - factory, QSet<QString>{"scenechange_enable"});
        QCOMPARE(factory - stored, (QSet<QString>{"sensorresponse_average", "sensorresponse_max"}));
    }

private:
    // Owns the window and, through it, every widget that ui points to.
    std::unique_ptr<QWidget> window;
    Ui_settingsForm ui;
};

QTEST_MAIN(SettingsFormTest)
#include "tst_settingsform.moc"
