/*
 * Adds to the two Designer forms of the nav pad what their Designer files lack: pixel fonts for
 * chosen widgets and the display modes' list.
 */
#include "editor/NavKeyForms.h"

#include "core/MenuVocabularies.h"
#include "widgets/FormParts.h"

using FormParts::font;

void Ui_navBoxForm::setupUi(QWidget *navBoxForm)
{
    // The Designer setup runs first, so every widget these lines restyle exists by then.
    Ui_navBoxFormDesign::setupUi(navBoxForm);
    openNavWindow->setFont(font("Futura", 10));
}

void Ui_navKeyWindowForm::setupUi(QWidget *navKeyWindowForm)
{
    Ui_navKeyWindowFormDesign::setupUi(navKeyWindowForm);
    showLEDSettings->setFont(font("Futura", 10));
    for (QLabel *caption : {label_5, label_6, label_9})
        caption->setFont(font("Tahoma", 8));
    for (QLabel *caption : {label_21, label_20, counterlabel, label_22})
        caption->setFont(font("Futura", 9));
    // Inserted at index 0, so the vocabulary's modes come before any item the Designer file gave
    // the box.
    leddisplaymode->insertItems(0, MenuVocabularies::displayModes());
}
