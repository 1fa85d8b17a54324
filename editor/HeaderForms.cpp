/*
 * Builds the style sheets and widgets that a key's and the nav pad's box and modulation window
 * share. The sheet functions return Qt style sheet text and fill their placeholders with arg.
 * windowSheet builds its text in pieces, so the WindowDifferences flags can add a rule or swap
 * one. counterBox and rowButton create child widgets named through FormParts::named and style them
 * before returning them.
 */
#include "editor/HeaderForms.h"

#include "widgets/FormParts.h"

#include <QSpinBox>
#include <QToolButton>

using FormParts::named;

QString HeaderForms::boxSheet(const char *buttonClass, const char *imageStem)
{
    // arg fills every %1 with the button class and every %2 with the image stem, so the button's
    // normal rule and its pressed rule both use them.
    return QStringLiteral(
               "QWidget { background: rgb(60, 60, 60); border: 3px solid rgb(0,174,239); }\n"
               "QLabel { background: none; border: none; color: white; font: 10px \"Futura\"; }\n"
               "%1 { background: none; border: none; image: url(:/resources/%2_inactive.png); }\n"
               "%1:pressed { image: url(:/resources/%2_active.png); }\n"
               "QLineEdit { font: 12px \"Droid Sans Mono\"; color: white;"
               " background: rgb(40, 40, 40); border: 2px solid rgb(0,174,239);"
               " border-radius: 0px; padding-left: 2px; padding-bottom: 2px; }\n"
               "QLineEdit:focus { border: 2px solid white; }\n")
        .arg(QLatin1String(buttonClass), QLatin1String(imageStem));
}

QString HeaderForms::windowSheet(const WindowDifferences &differences)
{
    // Only this first piece goes through arg. The selector, for example "QFrame#frame", gets the
    // 4px accent border, and the other pieces are appended unchanged.
    QString sheet =
        QStringLiteral("QWidget { background: rgb(60, 60, 60); }\n"
                       "%1 { border: 4px solid rgb(0,174,239); }\n")
            .arg(QLatin1String(differences.borderSelector)) +
        QStringLiteral(
            "QLabel { background: none; border: none; color: white; font: 9px \"Futura\"; }\n"
            "QSpinBox { font: 10px \"Futura\"; color: white; border: 1px solid rgb(0,174,239); }\n"
            "QSpinBox:focus { border: 1px solid white; }\n"
            "QCheckBox { font: 10px \"Futura\"; color: white; background: none; border: none; }\n"
            "QLineEdit { font: 8px \"Tahoma\"; color: white; background: rgb(18, 18, 18);"
            " border: 1px solid rgb(0,174,239); border-radius: 0px;"
            " padding-left: 2px; padding-bottom: 2px; }\n"
            "QLineEdit:focus { border: 1px solid white; }\n"
            "QComboBox { font: 8px \"Tahoma\"; color: white; background: rgb(18, 18, 18);"
            " border: 1px solid rgb(0,174,239); padding: 1px 3px 1px 4px; }\n");
    // Only a window whose outlineFocusedMenu flag is true gets this rule; otherwise a focused menu
    // keeps its blue 1px border.
    if (differences.outlineFocusedMenu)
        sheet += QStringLiteral("QComboBox:focus { border: 1px solid white; }\n");
    sheet += QStringLiteral("QComboBox QListView { background-color: rgb(40, 40, 40); border: none;"
                            " font: 9px \"Tahoma\"; min-width: 35px; padding-left: 3px;"
                            " padding-right: 3px; }\n"
                            "QComboBox::item:alternate { background: rgb(90, 90, 90); }\n");
    // Both variants give the selected item the accent background; only the borderSelectedItem
    // variant adds a transparent 1px border.
    sheet += differences.borderSelectedItem
                 ? QStringLiteral("QComboBox::item:selected { border: 1px solid transparent;"
                                  " background: rgb(0,174,239); }\n")
                 : QStringLiteral("QComboBox::item:selected { background: rgb(0,174,239); }\n");
    // The drop-down area is reduced to 1px at the right centre, and the arrow comes from the
    // resource image with 10px of right padding.
    sheet += QStringLiteral("QComboBox::drop-down { width: 1px; height: 1px;"
                            " subcontrol-origin: margin; subcontrol-position: right center;"
                            " border: none; }\n"
                            "QComboBox::down-arrow { border: none; background: none;"
                            " image: url(:/resources/modline_combobox_menu_arrows.png);"
                            " padding-right: 10px; }\n");
    return sheet;
}

QString HeaderForms::counterWrapSheet()
{
    // While pressed, each indicator shows the other state's image. The disabled rule comes last
    // with equal specificity, so it overrides both the checked and the unchecked image.
    return QStringLiteral(
        "QCheckBox { background: none; border: none; padding-top: 1px; }\n"
        "QCheckBox::indicator { width: 18px; height: 19px; }\n"
        "QCheckBox::indicator:unchecked { image: url(:/resources/checkbox_off.png); }\n"
        "QCheckBox::indicator:unchecked:pressed { image: url(:/resources/checkbox_on.png); }\n"
        "QCheckBox::indicator:checked { image: url(:/resources/checkbox_on.png); }\n"
        "QCheckBox::indicator:checked:pressed { image: url(:/resources/checkbox_off.png); }\n"
        "QCheckBox::indicator:disabled"
        " { image: url(:/resources/checkbox_off_disabled.png); }\n");
}

QSpinBox *HeaderForms::counterBox(
    QWidget *parent, const char *name, const QRect &geometry, int maximum, const QString &sheet)
{
    QSpinBox *box = named(new QSpinBox(parent), name, geometry);
    // The minimum is always 0, and QSpinBox clamps any value set outside 0 to maximum.
    box->setRange(0, maximum);
    // No step buttons are drawn, so the box shows only its centred number.
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setAlignment(Qt::AlignCenter);
    box->setStyleSheet(sheet);
    return box;
}

QToolButton *HeaderForms::rowButton(QWidget *parent, const char *name, int x, const char *imageStem)
{
    // Every row button sits at y 380 and is 22 by 22; only x differs between buttons.
    QToolButton *button = named(new QToolButton(parent), name, QRect(x, 380, 22, 22));
    // A stem "s" shows "s_not_clicked.png" normally and "s_clicked.png" while the button is
    // pressed.
    button->setStyleSheet(QStringLiteral("QToolButton { background: none; border: none;"
                                         " image: url(:/resources/%1_not_clicked.png); }\n"
                                         "QToolButton:pressed {"
                                         " image: url(:/resources/%1_clicked.png); }\n")
                              .arg(QLatin1String(imageStem)));
    return button;
}
