#pragma once

#include "core/SystemNames.h"

#include "ui_SetlistForm.h"
#include "ui_SetlistSlot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QString>
#include <QWidget>

// The setlist window's form: a title and sixteen rows of an enable box and a
// slot menu, placed by hand (the window has no layout). The window and one
// slot are Designer files; the slots are set up sixteen times, a row apart.
class Ui_setlistForm : public Ui_setlistFormDesign
{
public:
    QCheckBox *enable[trevasko::kSetlistSlotCount] = {};
    QComboBox *setlistmenu[trevasko::kSetlistSlotCount] = {};

    void setupUi(QWidget *setlistForm);
    void retranslateUi(QWidget *setlistForm);

    // The style sheet of the enable box of row (1 to 16); its images carry
    // the row number, since the box shows no text.
    static QString enableBoxStyleSheet(int row);

private:
    Ui_setlistSlot m_slots[trevasko::kSetlistSlotCount] = {};
};
