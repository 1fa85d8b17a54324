// The artwork on a screen scaled by 2 (QT_SCALE_FACTOR=2): every image the
// style sheets name is there at twice its pixels, as "<name>@2x.png" beside
// it, and the sheets draw from that file, pixel for pixel, instead of
// scaling the plain one up.

#include "app/AppLook.h"

#include <QApplication>
#include <QDirIterator>
#include <QLabel>
#include <QTest>
#include <QToolButton>

class TestHiDpiArt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        AppLook::apply();
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
    }

    // The program's icon comes in sizes of its own.
    void everyImageComesAtTwiceItsPixels()
    {
        QStringList missing;
        int images = 0;
        QDirIterator it(QStringLiteral(":/resources"), {QStringLiteral("*.png")});
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(QLatin1String("@2x.png")) ||
                it.fileName().startsWith(QLatin1String(AppLook::kDesktopEntryName)))
                continue;
            ++images;
            QString doubled = path;
            doubled.insert(doubled.size() - 4, QStringLiteral("@2x"));
            const QImage plain(path);
            const QImage twice(doubled);
            if (twice.isNull() || twice.size() != plain.size() * 2)
                missing << it.fileName();
        }
        QVERIFY(images > 100);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
    }

    // A sheet's background image and its image property, as the forms use
    // them, each drawn at the size of its image.
    void theSheetsDrawTheDoubledImages_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("image");
        QTest::newRow("background-image")
            << QStringLiteral("QLabel { background-image: url(:/resources/mainWindow_logo.png);"
                              " border: none; }")
            << QStringLiteral(":/resources/mainWindow_logo");
        QTest::newRow("image") << QStringLiteral(
                                      "QToolButton { background: none; border: none;"
                                      " image: url(:/resources/openkeywindow1_inactive.png); }")
                               << QStringLiteral(":/resources/openkeywindow1_inactive");
    }

    void theSheetsDrawTheDoubledImages()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, image);
        const QImage plain(image + QStringLiteral(".png"));
        const QImage twice =
            QImage(image + QStringLiteral("@2x.png")).convertToFormat(QImage::Format_ARGB32);
        QWidget window;
        window.setStyleSheet(QStringLiteral("QWidget { background: black; }"));
        QWidget *widget = sheet.startsWith(QLatin1String("QLabel"))
                              ? static_cast<QWidget *>(new QLabel(&window))
                              : new QToolButton(&window);
        widget->setStyleSheet(sheet);
        widget->setGeometry(QRect(QPoint(0, 0), plain.size()));
        window.resize(plain.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shot.size(), twice.size());
        // Against black, wherever the image is opaque.
        int differing = 0;
        for (int y = 0; y < twice.height(); ++y) {
            for (int x = 0; x < twice.width(); ++x) {
                const QRgb source = twice.pixel(x, y);
                if (qAlpha(source) == 255 && shot.pixel(x, y) != source)
                    ++differing;
            }
        }
        QCOMPARE(differing, 0);
    }
};

int main(int argc, char *argv[])
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestHiDpiArt test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hidpiart.moc"
