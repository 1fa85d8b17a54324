/*
 * Builds the setlist window's form: the designed part first, then one row per setlist slot from a
 * one-row template, each row's check box and menu renamed, shifted down and, for the box, given a
 * row-numbered style sheet. The tab order is set once every row exists, and retranslateUi passes
 * to the design and then to every row.
 */
#include "presets/SetlistForm.h"

#include <QPoint>

namespace {
// Row i sits kRowPitch * i pixels below the template, so row 3 is 75 pixels lower.
constexpr int kRowPitch = 25;
} // namespace

QString Ui_setlistForm::enableBoxStyleSheet(int row)
{
    // Row numbers here start at 1, like the object names enable1, enable2 and so on that setupUi
    // gives.
    const QString on = QStringLiteral("url(:/resources/setlistWindow_enable%1_on.png)").arg(row);
    const QString off = QStringLiteral("url(:/resources/setlistWindow_enable%1_off.png)").arg(row);
    // A pressed box shows the image of the state a click would lead to.
    return QStringLiteral("QCheckBox {\n"
                          "  color: rgba(255,255,255,0);\n"
                          "  font: 10px \"Futura\";\n"
                          "}\n"
                          "QCheckBox::indicator {\n"
                          "  width: 20px;\n"
                          "  height: 20px;\n"
                          "}\n"
                          "QCheckBox::indicator:unchecked,\n"
                          "QCheckBox::indicator:unchecked:hover,\n"
                          "QCheckBox::indicator:unchecked:focus {\n"
                          "  image: %2;\n"
                          "}\n"
                          "QCheckBox::indicator:unchecked:pressed,\n"
                          "QCheckBox::indicator:unchecked:pressed:focus {\n"
                          "  image: %1;\n"
                          "}\n"
                          "QCheckBox::indicator:checked,\n"
                          "QCheckBox::indicator:checked:focus {\n"
                          "  image: %1;\n"
                          "}\n"
                          "QCheckBox::indicator:checked:pressed,\n"
                          "QCheckBox::indicator:checked:pressed:focus {\n"
                          "  image: %2;\n"
                          "}\n")
        .arg(on, off);
}

void Ui_setlistForm::setupUi(QWidget *setlistForm)
{
    Ui_setlistFormDesign::setupUi(setlistForm);
    for (int i = 0; i < trevasko::kSetlistSlotCount; ++i) {
        Ui_setlistSlot &slot = m_slots[i];
        // Every row is built on the same form at the template's place; the moves below are what
        // set the rows apart.
        slot.setupUi(setlistForm);
        enable[i] = slot.enable;
        enable[i]->setObjectName(QStringLiteral("enable%1").arg(i + 1));
        enable[i]->move(enable[i]->pos() + QPoint(0, kRowPitch * i));
        enable[i]->setStyleSheet(enableBoxStyleSheet(i + 1));
        setlistmenu[i] = slot.setlistmenu;
        setlistmenu[i]->setObjectName(QStringLiteral("setlistmenu%1").arg(i + 1));
        setlistmenu[i]->move(setlistmenu[i]->pos() + QPoint(0, kRowPitch * i));
    }
    // Tab leads through the enable boxes, then through the menus.
    for (int i = 1; i < trevasko::kSetlistSlotCount; ++i)
        QWidget::setTabOrder(enable[i - 1], enable[i]);
    // Links the last enable box to the first menu, so tabbing goes from the boxes straight into
    // the menus.
    QWidget::setTabOrder(enable[trevasko::kSetlistSlotCount - 1], setlistmenu[0]);
    for (int i = 1; i < trevasko::kSetlistSlotCount; ++i)
        QWidget::setTabOrder(setlistmenu[i - 1], setlistmenu[i]);
}

void Ui_setlistForm::retranslateUi(QWidget *setlistForm)
{
    // The design is retranslated before the rows, in the same order setupUi built them.
    Ui_setlistFormDesign::retranslateUi(setlistForm);
    for (Ui_setlistSlot &slot : m_slots)
        slot.retranslateUi(setlistForm);
}
