#pragma once

#include "core/SystemNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QWidget>

// The setlist window's form: a title and sixteen rows of an enable box and a
// slot menu, placed by hand (the window has no layout).
class Ui_setlistForm
{
public:
    static constexpr int rowCount = trevasko::kSetlistSlotCount;

    QLabel *titlelabel = nullptr;
    QCheckBox *enable[rowCount] = {};
    QComboBox *setlistmenu[rowCount] = {};

    void setupUi(QWidget *setlistForm);
    void retranslateUi(QWidget *setlistForm);

    // The style sheet of the enable box of row (1 to 16); its images carry
    // the row number, since the box shows no text.
    static QString enableBoxStyleSheet(int row);
    static QString windowStyleSheet();
};
