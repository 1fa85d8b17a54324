// A tool window kept inside the available area of its screen: its own place
// where it fits, moved just enough where it does not, when shown and when it
// grows while shown.

#include "widgets/KeepOnScreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

class TestKeepOnScreen : public QObject
{
    Q_OBJECT

private slots:
    void theFittedPlace_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QPoint>("fitted");
        // An area of 1366 by 740 below a 28 px panel.
        QTest::newRow("fits") << QRect(170, 100, 935, 410) << QPoint(170, 100);
        QTest::newRow("past the bottom") << QRect(170, 534, 935, 410) << QPoint(170, 358);
        QTest::newRow("past the right") << QRect(600, 100, 935, 410) << QPoint(431, 100);
        QTest::newRow("above the area") << QRect(20, 0, 300, 200) << QPoint(20, 28);
        QTest::newRow("left of the area") << QRect(-50, 100, 300, 200) << QPoint(0, 100);
        QTest::newRow("exactly the area") << QRect(0, 28, 1366, 740) << QPoint(0, 28);
        QTest::newRow("taller than the area") << QRect(20, 300, 300, 900) << QPoint(20, 28);
        QTest::newRow("wider than the area") << QRect(20, 300, 1500, 200) << QPoint(0, 300);
    }
    void theFittedPlace()
    {
        QFETCH(QRect, frame);
        QFETCH(QPoint, fitted);
        QCOMPARE(KeepOnScreen::fittedTopLeft(frame, QRect(0, 28, 1366, 740)), fitted);
    }

    void aWindowMovesWhenShownAndWhenItGrows()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget window(nullptr, Qt::Tool);
        new KeepOnScreen(&window);
        // Placed below the area's middle, as the key windows are.
        window.setGeometry(area.x() + 20, area.y() + area.height() / 2, 300, area.height() / 4);
        const QPoint placed = window.geometry().topLeft();
        // Hidden, it keeps its place, also when it grows.
        window.resize(300, area.height() / 3);
        QCOMPARE(window.geometry().topLeft(), placed);
        window.show();
        QCOMPARE(window.geometry().topLeft(), placed);

        // A row added: the window grows past the bottom and moves up by as
        // much, not more.
        window.resize(300, area.height() * 2 / 3);
        QCOMPARE(window.frameGeometry().bottom(), area.bottom());
        QCOMPARE(window.geometry().x(), placed.x());
        QVERIFY(area.contains(window.frameGeometry()));

        // Shown again at a place past the area, it comes back inside.
        window.hide();
        window.move(area.right() - 50, area.bottom() - 50);
        window.show();
        QVERIFY(area.contains(window.frameGeometry()));
    }
};

QTEST_MAIN(TestKeepOnScreen)
#include "tst_keeponscreen.moc"
