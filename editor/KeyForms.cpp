/*
 * Finishes the two Designer forms of a foot key after their generated setup: pixel fonts for the
 * window button, the window's instance label and its captions, and the display-mode menu filled
 * from the shared vocabulary.
 */
#include "editor/KeyForms.h"

#include "core/MenuVocabularies.h"
#include "widgets/FormParts.h"

using FormParts::font;

void Ui_keyBoxForm::setupUi(QWidget *keyBoxForm)
{
    Ui_keyBoxFormDesign::setupUi(keyBoxForm);
    openWindow->setFont(font("Futura", 10));
}

void Ui_keyWindowForm::setupUi(QWidget *keyWindowForm)
{
    Ui_keyWindowFormDesign::setupUi(keyWindowForm);
    keyWindowInstanceLabel->setFont(font("Futura", 12));
    for (QLabel *caption : {label_2, label_5, label_6})
        caption->setFont(font("Tahoma", 8));
    for (QLabel *caption : {label_20, label_21, label_19, label_22})
        caption->setFont(font("Futura", 9));
    leddisplaymode->insertItems(0, MenuVocabularies::displayModes());
}
