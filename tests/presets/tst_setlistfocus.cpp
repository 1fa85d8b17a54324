// The setlist window's keyboard focus: Tab leads down the enable boxes and
// then down the slot menus, whatever order the rows are built in.

#include "presets/SetlistForm.h"

#include <QTest>

class tst_SetlistFocus : public QObject
{
    Q_OBJECT

private slots:
    void tabLeadsThroughTheBoxesThenTheMenus()
    {
        QWidget window;
        Ui_setlistForm ui;
        ui.setupUi(&window);

        QStringList expected;
        for (int row = 1; row <= trevasko::kSetlistSlotCount; ++row)
            expected << QStringLiteral("enable%1").arg(row);
        for (int row = 1; row <= trevasko::kSetlistSlotCount; ++row)
            expected << QStringLiteral("setlistmenu%1").arg(row);

        QStringList chain;
        for (QWidget *w = ui.enable[0]; chain.size() < expected.size(); w = w->nextInFocusChain()) {
            if (w->focusPolicy() & Qt::TabFocus)
                chain << w->objectName();
        }
        QCOMPARE(chain, expected);
    }
};

QTEST_MAIN(tst_SetlistFocus)
#include "tst_setlistfocus.moc"
