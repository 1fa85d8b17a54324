// A modline row's keyboard focus: Tab leads along the row, through the
// fields of the value page shown (set up when the page is first shown, with
// its channel and port) and, on a key row, on to the LED menus and the display
// switch; on a nav row the display switch comes before the page.

#include "editor/ModlineForm.h"

#include <QApplication>
#include <QTest>

namespace {

const QStringList kRowFields{"enable", "initmode", "initvalue",  "source", "raw",
                             "gain",   "offset",   "table",      "min",    "max",
                             "slew",   "delay",    "destination"};

// The names focus takes, Tab after Tab from the enable switch, until it
// comes back there.
QStringList tabWalk(QWidget *start)
{
    start->setFocus(Qt::TabFocusReason);
    QStringList names;
    for (int step = 0; step < 100; ++step) {
        QWidget *focused = QApplication::focusWidget();
        if (!focused || (step > 0 && focused == start))
            break;
        names << focused->objectName();
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    return names;
}

template <typename Form> QStringList walkRow(int page)
{
    QWidget window;
    Form form;
    form.setupUi(&window);
    form.deviceViews->setCurrentIndex(page);
    form.deviceViewLabels->setCurrentIndex(page);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return {QStringLiteral("window not active")};
    return tabWalk(form.enable);
}

} // namespace

class TestModlineFocus : public QObject
{
    Q_OBJECT

private slots:
    void tabLeadsThroughTheShownPage_data()
    {
        QTest::addColumn<bool>("navRow");
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("afterDestination");

        const QStringList keyEnd{"ledgreen", "ledred", "modlinedisplayenable"};
        QTest::newRow("key, none") << false << 0 << keyEnd;
        QTest::newRow("key, note set")
            << false << 1
            << QStringList{"notenumber", "notevelocity", "notechannel", "notedevice"} + keyEnd;
        QTest::newRow("key, CC") << false << 3
                                 << QStringList{"cc", "controlchannel", "controldevice"} + keyEnd;
        QTest::newRow("key, MMC") << false << 7
                                  << QStringList{"mmcdeviceid", "mmcfunction", "mmcdevice"} +
                                         keyEnd;
        QTest::newRow("key, poly")
            << false << 10 << QStringList{"polynote", "polychannel", "polydevice"} + keyEnd;
        QTest::newRow("nav, note live")
            << true << 2
            << QStringList{"modlinedisplayenable", "notelivenumber", "notelivevelocity",
                           "notelivechannel", "notelivedevice"};
        QTest::newRow("nav, OSC") << true << 8 << QStringList{"modlinedisplayenable", "oscroute"};
        QTest::newRow("nav, aftertouch")
            << true << 9
            << QStringList{"modlinedisplayenable", "aftertouchchannel", "aftertouchdevice"};
    }

    void tabLeadsThroughTheShownPage()
    {
        QFETCH(bool, navRow);
        QFETCH(int, page);
        QFETCH(QStringList, afterDestination);

        const QStringList walk =
            navRow ? walkRow<Ui_navModlineForm>(page) : walkRow<Ui_modlineForm>(page);
        QCOMPARE(walk, kRowFields + afterDestination);
    }
};

QTEST_MAIN(TestModlineFocus)
#include "tst_modlinefocus.moc"
