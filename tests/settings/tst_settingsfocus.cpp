// The settings window's keyboard focus: Tab leads through the tab bar and
// then each page's fields in reading order, the key grid row by row and the
// input lines line by line, whatever order the rows are built in.

#include "settings/SettingsForm.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QTest>

namespace {

QStringList expectedChain()
{
    QStringList names{"settingsglobalbutton",    "settingskeybutton",   "settingsinputbutton",
                      "settingspedalbutton",     "backlighting_enable", "scenechange_enable",
                      "sensorresponse_checkbox", "keylockoutmode",      "adjacentkeymode",
                      "multiplekeymode",         "global_gain_slider",  "global_gain_resetbutton"};
    for (int key = 1; key <= 10; ++key) {
        for (const char *field : {"xdead", "xaccel", "ydead", "yaccel", "onthresh", "offthresh"})
            names << QStringLiteral("key%1_settings_%2").arg(key).arg(QLatin1String(field));
    }
    for (const char *threshold : {"onthresh", "offthresh"}) {
        for (const char *direction : {"north", "south", "east", "west"})
            names << QStringLiteral("nav_%1_settings_%2")
                         .arg(QLatin1String(direction), QLatin1String(threshold));
    }
    names << "nav_settings_yaccel";
    for (char line = 'a'; line <= 'h'; ++line) {
        for (const char *field :
             {"enable", "device", "channel", "messagetype", "number", "inputvalue"})
            names << QStringLiteral("midi%1_settings_%2")
                         .arg(QLatin1Char(line))
                         .arg(QLatin1String(field));
    }
    for (char line = 'a'; line <= 'h'; ++line) {
        for (const char *field : {"enable", "route", "value"})
            names << QStringLiteral("osc%1_input_%2")
                         .arg(QLatin1Char(line))
                         .arg(QLatin1String(field));
    }
    names << "osc_ip_1"
          << "osc_ip_2"
          << "osc_ip_3"
          << "osc_ip_4"
          << "osc_out_port"
          << "osc_in_port"
          << "startcalibration_button"
          << "pedalsmoothing"
          << "resetcalibration_button";
    return names;
}

// A field's own editor (a spin box's or menu's line edit) follows it in the
// chain and is not a stop of its own.
bool isStop(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    return (widget->focusPolicy() & Qt::TabFocus) &&
           !qobject_cast<const QAbstractSpinBox *>(parent) &&
           !qobject_cast<const QComboBox *>(parent);
}

} // namespace

class tst_SettingsFocus : public QObject
{
    Q_OBJECT

private slots:
    void tabLeadsThroughThePagesInReadingOrder_data()
    {
        using Page = Ui_settingsForm::Page;
        QTest::addColumn<QList<Page>>("buildOrder");
        QTest::newRow("the whole form") << QList<Page>();
        // The window opens on the global page; the others follow as their
        // tabs are chosen.
        QTest::newRow("pages as their tabs are chosen")
            << QList<Page>{Ui_settingsForm::GlobalPage, Ui_settingsForm::PedalPage,
                           Ui_settingsForm::KeyPage, Ui_settingsForm::InputPage};
        QTest::newRow("last page first")
            << QList<Page>{Ui_settingsForm::PedalPage, Ui_settingsForm::InputPage,
                           Ui_settingsForm::GlobalPage, Ui_settingsForm::KeyPage};
    }

    void tabLeadsThroughThePagesInReadingOrder()
    {
        QFETCH(QList<Ui_settingsForm::Page>, buildOrder);
        QWidget window;
        Ui_settingsForm ui;
        if (buildOrder.isEmpty()) {
            ui.setupUi(&window);
        } else {
            ui.setupWindow(&window);
            for (Ui_settingsForm::Page page : buildOrder)
                ui.setupPage(page);
        }

        const QStringList expected = expectedChain();
        QStringList chain;
        QWidget *w = ui.settingsglobalbutton;
        for (int step = 0; chain.size() < expected.size() && step < 4 * expected.size(); ++step) {
            if (isStop(w))
                chain << w->objectName();
            w = w->nextInFocusChain();
        }
        QCOMPARE(chain, expected);
    }
};

QTEST_MAIN(tst_SettingsFocus)
#include "tst_settingsfocus.moc"
