// The rows a key or nav window shows: counts from recalled presets, adding
// and deleting within 2..6, the window's height and buttons, and the
// display-settings width. Rows 3 to 6 are built only when first shown, as
// the owners build them.

#include "editor/ModlineRowsLayout.h"

#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// A window with the widgets the layout moves, as a key window has them.
struct RowsWindow
{
    // Defaults to the key window's geometry. Only rows 1 and 2 exist from the start; the other
    // four slots stay null until the layout asks the row callback to build them.
    explicit RowsWindow(
        const ModlineRowsLayout::Geometry &geometry = ModlineRowsLayout::Geometry::keyWindow())
    {
        // The starting size is the six-row height of 410. A fresh layout counts all six rows as
        // shown, so nothing is resized until a preset or a step says otherwise.
        window.resize(935, 410);
        rows.fill(nullptr, 6);
        rows[0] = new QWidget(&window);
        rows[1] = new QWidget(&window);
        // The layout calls this callback with build false to look at a row without creating it. It
        // calls with build true when the row must be shown. A row, once built, is never replaced.
        const auto row = [this](int index, bool build) {
            if (!rows.at(index) && build)
                rows[index] = new QWidget(&window);
            return rows.at(index);
        };
        layout = std::make_unique<ModlineRowsLayout>(
            ModlineRowsLayout::Widgets{&window, {frame}, line, add, remove, row}, geometry);
    }

    // x shown, - hidden, . not built.
    QString shown() const
    {
        // The pattern is read in row order. For example, four rows shown after six were built
        // gives "xxxx--".
        QString pattern;
        for (const QWidget *row : rows)
            pattern += !row ? QLatin1Char('.') : row->isHidden() ? QLatin1Char('-') : QLatin1Char('x');
        return pattern;
    }

    QWidget window;
    QWidget *frame = new QWidget(&window);
    QWidget *line = new QWidget(&window);
    QToolButton *add = new QToolButton(&window);
    QToolButton *remove = new QToolButton(&window);
    QList<QWidget *> rows;
    std::unique_ptr<ModlineRowsLayout> layout;
};

// Character n-1 sets the entry for row n. '1' and '0' store integers, '.' stores nothing, and any
// other character stores a bool that is true only for 't'. For example, "ff01" stores false,
// false, 0 and 1 for rows 1 to 4.
QVariantMap enabledRows(const QString &pattern)
{
    QVariantMap preset;
    for (int n = 1; n <= pattern.size(); ++n) {
        const QChar c = pattern.at(n - 1);
        if (c != QLatin1Char('.'))
            preset.insert(QStringLiteral("key4_modline%1_enable").arg(n),
                          c == QLatin1Char('1')   ? QVariant(1)
                          : c == QLatin1Char('0') ? QVariant(0)
                                                  : QVariant(c == QLatin1Char('t')));
    }
    return preset;
}

} // namespace

class TestModlineRowsLayout : public QObject
{
    Q_OBJECT

private slots:
    // Enable entries of rows 1..6: t/f truth values, 1/0 stored integers,
    // '.' missing.
    void rowsForPreset_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("shown");
        // The height is 222 for two rows plus 47 for each further row: 3 gives 269, 4 gives 316, 5
        // gives 363 and 6 gives 410.
        QTest::newRow("none") << QString() << 2 << 222 << "xx....";
        QTest::newRow("rows 1 and 2 only") << "tt" << 2 << 222 << "xx....";
        QTest::newRow("row 3") << "fft" << 3 << 269 << "xxx...";
        QTest::newRow("row 4 as integer") << "ff01" << 4 << 316 << "xxxx..";
        // The highest enabled row sets the count. Here row 5 is true, so five rows are shown
        // although rows 3 and 4 are false.
        QTest::newRow("highest decides") << "tffftf" << 5 << 363 << "xxxxx.";
        QTest::newRow("row 6") << ".....t" << 6 << 410 << "xxxxxx";
        QTest::newRow("all") << "111111" << 6 << 410 << "xxxxxx";
        // No row above 2 is enabled, so the count falls back to the minimum of two.
        QTest::newRow("3 to 6 false") << "ttffff" << 2 << 222 << "xx....";
    }
    void rowsForPreset()
    {
        QFETCH(QString, pattern);
        QFETCH(int, rows);
        QFETCH(int, height);
        QFETCH(QString, shown);
        RowsWindow w;
        w.layout->showRowsForPreset(enabledRows(pattern), QStringLiteral("key4_modline%1_enable"));
        QCOMPARE(w.layout->shownRows(), rows);
        QCOMPARE(w.window.height(), height);
        QCOMPARE(w.frame->height(), height);
        // Both buttons sit 30 px above the bottom edge. For two rows that is y 192 (222 - 30).
        QCOMPARE(w.add->geometry(), QRect(9, height - 30, 22, 22));
        QCOMPARE(w.remove->geometry(), QRect(35, height - 30, 22, 22));
        QCOMPARE(w.shown(), shown);
    }

    void addAndDeleteStayWithinTwoToSix()
    {
        RowsWindow w;
        // An empty preset gives two rows. Stepping down from there is clamped, so the count and
        // height stay unchanged.
        w.layout->showRowsForPreset({}, QStringLiteral("key4_modline%1_enable"));
        w.layout->stepRows(-1);
        QCOMPARE(w.layout->shownRows(), 2);
        QCOMPARE(w.window.height(), 222);
        // Six steps up from two rows: four steps reach six, and the last two are clamped away.
        for (int i = 0; i < 6; ++i)
            w.layout->stepRows(+1);
        QCOMPARE(w.layout->shownRows(), 6);
        QCOMPARE(w.window.height(), 410);
        QCOMPARE(w.shown(), QStringLiteral("xxxxxx"));
        w.layout->stepRows(-1);
        w.layout->stepRows(-1);
        QCOMPARE(w.layout->shownRows(), 4);
        QCOMPARE(w.window.height(), 316);
        // Rows once built stay, hidden.
        QCOMPARE(w.shown(), QStringLiteral("xxxx--"));
        // rowShown takes a zero-based index, so index 3 is row 4.
        QVERIFY(w.layout->rowShown(3));
        QVERIFY(!w.layout->rowShown(4));
    }

    void aFreshLayoutShowsAllSixRows()
    {
        RowsWindow w;
        for (int index = 0; index < 6; ++index)
            QVERIFY(w.layout->rowShown(index));
        // Going down to two rows reports success. Rows 3 to 6 were never built, so they stay
        // unbuilt rather than being built just to be hidden.
        QVERIFY(w.layout->showRows(2));
        QVERIFY(!w.layout->rowShown(2));
        QCOMPARE(w.shown(), QStringLiteral("xx...."));
    }

    void showRowsOutsideTwoToSixChangesNothing()
    {
        RowsWindow w;
        QVERIFY(w.layout->showRows(3));
        // Each count outside 2..6 is refused with false. The window keeps the three-row height of
        // 269 and the same pattern.
        for (int n : {1, 7, 0, -1}) {
            QVERIFY(!w.layout->showRows(n));
            QCOMPARE(w.window.height(), 269);
            QCOMPARE(w.shown(), QStringLiteral("xxx..."));
        }
    }

    void displaySettingsWidth_data()
    {
        QTest::addColumn<bool>("nav");
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("width");
        // Width depends on the window kind: key windows open to 1150, nav windows to 1118, and
        // both close to 935. The line under the header is always 20 px narrower.
        QTest::newRow("key wide") << false << true << 1150;
        QTest::newRow("key narrow") << false << false << 935;
        QTest::newRow("nav wide") << true << true << 1118;
        QTest::newRow("nav narrow") << true << false << 935;
    }
    void displaySettingsWidth()
    {
        QFETCH(bool, nav);
        QFETCH(bool, on);
        QFETCH(int, width);
        RowsWindow w(nav ? ModlineRowsLayout::Geometry::navWindow()
                         : ModlineRowsLayout::Geometry::keyWindow());
        w.layout->showRows(4);
        // Switching to the opposite state first means the second call is a real change in each
        // case. The four-row height of 316 must survive either switch.
        w.layout->showDisplaySettings(!on);
        w.layout->showDisplaySettings(on);
        QCOMPARE(w.window.width(), width);
        QCOMPARE(w.frame->width(), width);
        QCOMPARE(w.line->width(), width - 20);
        QCOMPARE(w.window.height(), 316);
    }
};

QTEST_MAIN(TestModlineRowsLayout)
#include "tst_modlinerowslayout.moc"
