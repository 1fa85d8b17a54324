// What building a modline row's form costs in drop-down lists: a combo box
// builds its list when first restyled or handed a font, and a row holds
// sixteen menus, so the forms build one list only, the one the note port
// menu's size policy asks for.

#include "editor/ModlineForm.h"

#include <QAbstractItemView>
#include <QTest>

namespace {

QStringList menusWithLists(const QWidget *form)
{
    QStringList names;
    for (const QComboBox *menu : form->findChildren<QComboBox *>()) {
        if (menu->findChild<QAbstractItemView *>())
            names << menu->objectName();
    }
    return names;
}

} // namespace

class TestModlineFormLists : public QObject
{
    Q_OBJECT

private slots:
    // A key row's form shows its empty page, so no port menu exists yet; a
    // nav row's shows the note page. Every page's channel and port set up
    // makes the note port's list and no other.
    void aBuiltRowHoldsOneList()
    {
        QWidget keyRow;
        Ui_modlineForm key;
        key.setupUi(&keyRow, 2);
        QVERIFY(!key.notedevice && menusWithLists(&keyRow).isEmpty());
        key.buildEveryOutputPart();
        QCOMPARE(menusWithLists(&keyRow), QStringList{"notedevice"});

        QWidget navRow;
        Ui_navModlineForm nav;
        nav.setupUi(&navRow, 4);
        QCOMPARE(menusWithLists(&navRow), QStringList{"notedevice"});
        nav.buildEveryOutputPart();
        QCOMPARE(menusWithLists(&navRow), QStringList{"notedevice"});
    }
};

QTEST_MAIN(TestModlineFormLists)
#include "tst_modlineformlists.moc"
