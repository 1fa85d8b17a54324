// The calibration canvas: it loads without a warning and draws, in the
// pixels of the grabbed view, the curve of the values the calibration gives
// it, the linear diagonal, and a clear.

#include "SettingsFixture.h"

#include "LogCapture.h"
#include "settings/TableInerface.h"

#include <QApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWidget>

namespace {

const QColor block(230, 0, 134);
const QColor background(50, 50, 50);
const QColor frame(0, 174, 239);

// The view renders when grabbed while its window is hidden, as the settings
// window is in these tests (a shown one renders on its next frame).
QImage canvasOf(TableInerface &view)
{
    return view.quickWidget()->grab().toImage();
}

QColor at(const QImage &image, int x, int y)
{
    return QColor(image.pixel(x, y));
}

int blockPixels(const QImage &image, const QRect &area = QRect(0, 0, 112, 112))
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            n += at(image, x, y) == block ? 1 : 0;
    }
    return n;
}

} // namespace

class CalibrationViewTest : public QObject
{
    Q_OBJECT

private slots:
    void theCanvasLoadsWithoutWarningsAtItsOwnSize()
    {
        LogCapture log;
        SettingsFixture f;
        Settings &s = f.start();
        TableInerface &view = *s.calibrationTableView();
        QVERIFY(view.isCanvasReady());
        QCOMPARE(view.parentWidget(), f.form().pedalLiveWidget);
        QCOMPARE(view.size(), QSize(114, 114));
        QCOMPARE(view.quickWidget()->status(), QQuickWidget::Ready);
        QCOMPARE(view.quickWidget()->source(), QUrl("qrc:/CalibrationTable.qml"));
        QCOMPARE(view.quickWidget()->size(), QSize(112, 112));
        QCOMPARE(view.quickWidget()->mapTo(&view, QPoint(0, 0)), QPoint(0, 0));

        const QImage empty = canvasOf(view);
        QCOMPARE(at(empty, 0, 0), frame);
        QCOMPARE(at(empty, 111, 56), frame);
        QCOMPARE(at(empty, 56, 56), background);
        QCOMPARE(blockPixels(empty), 0);
        // Drawing and clearing warn neither.
        view.slotDrawLinear();
        view.slotClearTable();
        view.slotDrawTable(0.5f, 0.5f, 10.f);
        QVERIFY(!canvasOf(view).isNull());
        QCOMPARE(log.qtWarnings(), QStringList());
    }

    // Readings 40, 40, 41, 90, 41: three distinct values, of which the two
    // above the smallest are drawn, at a third and two thirds across, a
    // third of the square wide.
    void aCalibrationDrawsEveryCollectedValueButTheSmallest()
    {
        SettingsFixture f;
        Settings &s = f.start();
        f.form().startcalibration_button->click();
        for (int value : {40, 40, 41, 90, 41})
            f.calibration().slotSetLiveValue(value);
        QCOMPARE(f.calibration().calibrationCurve(), (QList<int>{40, 41, 90}));
        const QImage image = canvasOf(*s.calibrationTableView());
        // 41: x from 37.7 to 74, y from 74.5 to 76.5.
        QCOMPARE(at(image, 40, 75), block);
        QCOMPARE(at(image, 72, 75), block);
        QCOMPARE(at(image, 40, 72), background);
        QCOMPARE(at(image, 40, 78), background);
        // 90: x from 73.3 to 109.7, y from 33.2 to 35.2.
        QCOMPARE(at(image, 76, 34), block);
        QCOMPARE(at(image, 108, 34), block);
        QCOMPARE(at(image, 90, 31), background);
        // Not the smallest, 40, nor anything else.
        QCOMPARE(at(image, 20, 76), background);
        const QRect lower(37, 73, 38, 5);
        const QRect upper(72, 32, 39, 5);
        QVERIFY(blockPixels(image, lower) >= 2 * 36);
        QVERIFY(blockPixels(image, upper) >= 2 * 36);
        QCOMPARE(blockPixels(image), blockPixels(image, lower) + blockPixels(image, upper));
    }

    void resetDrawsTheDiagonalOverAClearedCanvas()
    {
        SettingsFixture f;
        Settings &s = f.start();
        f.form().startcalibration_button->click();
        f.calibration().slotSetLiveValue(10);
        f.calibration().slotSetLiveValue(120);
        f.form().resetcalibration_button->click();
        const QImage image = canvasOf(*s.calibrationTableView());
        for (int i : {0, 30, 54, 80, 107})
            QCOMPARE(at(image, i + 2, 110 - i), block);
        QCOMPARE(at(image, 30, 110), background);
        QCOMPARE(at(image, 80, 30), background);
        QCOMPARE(blockPixels(image), 109 * 2);
    }

    void theOpenPedalPageShowsTheCurveOnItsNextFrame()
    {
        SettingsFixture f;
        Settings &s = f.start();
        s.settingsWindowWidget()->show();
        f.form().settingspedalbutton->click();
        QVERIFY(QTest::qWaitForWindowExposed(s.settingsWindowWidget()));
        QVERIFY(s.calibrationTableView()->isVisible());
        f.form().resetcalibration_button->click();
        QTRY_COMPARE(blockPixels(canvasOf(*s.calibrationTableView())), 109 * 2);
    }

    // Narrower than a pixel, the blocks still leave no column of the curve
    // empty.
    void moreValuesThanPixelsStillDrawTheCurve()
    {
        QWidget page;
        TableInerface view(&page);
        const int n = 200;
        for (int i = 1; i < n; ++i)
            view.slotDrawTable(float(i) / n, float(i) / n, 109.f / n);
        const QImage image = canvasOf(view);
        for (int x = 3; x <= 108; ++x) {
            bool drawn = false;
            for (int y = 2; y <= 110 && !drawn; ++y)
                drawn = at(image, x, y) == block;
            QVERIFY2(drawn, qPrintable(QStringLiteral("column %1").arg(x)));
        }
        view.slotClearTable();
        QCOMPARE(blockPixels(canvasOf(view)), 0);
    }

    void theStartUpTableIsDrawnAndAnEmptyOneClears()
    {
        SettingsFixture f;
        QFile file(ResourcePaths::pedalTablePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\x00\x40\x7f", 3)); // 0, 64, 127
        file.close();
        Settings &s = f.start();
        f.calibration().slotLoadTableOnStartup();
        QImage image = canvasOf(*s.calibrationTableView());
        // 64 at a third across, half-way up; 127 at two thirds, at the top.
        QCOMPARE(at(image, 50, 56), block);
        QCOMPARE(at(image, 90, 3), block);
        QCOMPARE(blockPixels(image) > 0, true);

        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.close();
        Settings &again = f.start();
        f.calibration().slotLoadTableOnStartup();
        QCOMPARE(blockPixels(canvasOf(*again.calibrationTableView())), 0);
    }

    // A hand-made table that repeats its values: one block per distinct
    // value, as for the table a calibration writes.
    void aTableThatRepeatsItsValuesDrawsEachOnce()
    {
        SettingsFixture f;
        QFile file(ResourcePaths::pedalTablePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < 256; ++i)
            file.putChar(char(i % 2 == 0 ? 100 - i / 4 : 20));
        file.close();
        Settings &s = f.start();
        f.calibration().slotLoadTableOnStartup();
        const QQuickItem *canvas = s.calibrationTableView()->quickWidget()->rootObject();
        QVERIFY(canvas);
        // 20 and the 64 values 37 to 100, the smallest not drawn.
        QCOMPARE(canvas->property("blocksShown").toInt(), 64);
        QCOMPARE(f.calibration().calibrationCurve().first(), 20);
        QCOMPARE(f.calibration().calibrationCurve().last(), 100);
    }
};

QTEST_MAIN(CalibrationViewTest)
#include "tst_calibrationview.moc"
