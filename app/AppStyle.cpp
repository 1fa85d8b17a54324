/*
 * Builds the Qt style sheets of the main window and its overlay boxes as strings, each function
 * returning a complete sheet to pass to setStyleSheet. The firmware and about boxes share one set
 * of panel rules, keyed by the panel's object name. A shared tool-tip rule is appended to the
 * sheets that need it. The family names in the sheets are the ones AppLook maps onto installed
 * faces, so a sheet keeps working when that face is absent.
 */
#include "app/AppStyle.h"

namespace {

// Appended last by mainWindow, firmwareBox, saveAsBox and deleteBox. Its trailing newline keeps
// any rule added after it on a line of its own.
const char *const kToolTipRule = "QToolTip { font: 10px \"Futura\"; color: white;"
                                 " background: rgba(40, 40, 40, 140);"
                                 " border: 1px solid rgb(120, 120, 120); padding: 2px; }\n";

// Panel, frames, labels and push buttons of the firmware and about boxes.
QString warningBoxRules(const QString &formName)
{
    // The %1 becomes the panel's own object name, so the first rule colours only that panel. For
    // example, aboutBox yields "#AboutForm { background: ... }". The unqualified QLabel and
    // QPushButton rules reach every label and button beneath the panel. A pressed button shrinks
    // its text from 10 px to 9 px.
    return QStringLiteral(
               "#%1 { background: rgba(35,31,32,255); }\n"
               "QFrame#warningFrame { background: rgba(35,31,32,255);"
               " border: 4px solid rgba(0,174,239,255); }\n"
               "QFrame { border-color: rgb(60,60,60); }\n"
               "QLabel { background: transparent; color: white; font: 10px \"Futura\";"
               " border: none; }\n"
               "QPushButton { background: rgba(35,31,32,255);"
               " border: 2px solid rgba(0,174,239,255); font: 10px \"Futura\"; color: white; }\n"
               "QPushButton:pressed { border: 2px solid white; font: 9px \"Futura\";"
               " background: rgba(0,174,239,255); }\n"
               "QPushButton:disabled { border-color: rgba(0, 56, 77, 255);"
               " color: rgba(255, 255, 255, 35); }\n")
        .arg(formName);
}

} // namespace

namespace AppStyle {

// The sheet is the selector rules below followed by the tool-tip rule.
QString mainWindow()
{
    // The look reaches the window's own form (with the key and nav pad
    // windows made under it) and the tool windows, each by its form's name,
    // never a dialog or question made under the window: those keep the
    // palette's colours, whose text is readable on their background, or a
    // sheet of their own.
    return QStringLiteral("QMainWindow, #centralWidget, #centralWidget QWidget,"
                          " #setlistForm QWidget, #settingsForm QWidget"
                          " { background: rgb(30, 30, 30); }\n"
                          "#centralWidget QLineEdit, #setlistForm QLineEdit, #settingsForm QLineEdit"
                          " { background: rgb(40, 40, 40);"
                          " border: 2px solid rgb(0,174,239);"
                          " font: 20px \"Droid Sans Mono\"; color: white; }\n") +
           QLatin1String(kToolTipRule);
}

// Red like connectionStatus(false), but with a different shade and only a 3 px left padding, so
// the label changes its look once the first status is shown.
QString connectedLabelInitial()
{
    return QStringLiteral("font: 10px \"Futura\"; color: red; background: rgb(40, 40, 40);"
                          " padding-left: 3px;");
}

// The idle background is the only difference from saveDirty; both use the same pink when pressed.
QString saveClean()
{
    return QStringLiteral("QToolButton { background-color:rgb(40,40,40) }"
                          " QToolButton:pressed { background: rgb(230,0,134) }");
}

QString saveDirty()
{
    return QStringLiteral(
        "QToolButton { background:red } QToolButton:pressed { background: rgb(230,0,134) }");
}

// The appended rule only adds a text colour, so the background of the chosen sheet still applies.
// For example, saveUnderWay(true) gives a red button with blue text. The leading space separates
// it from the previous rule.
QString saveUnderWay(bool dirty)
{
    return (dirty ? saveDirty() : saveClean()) +
           QStringLiteral(" QToolButton { color: rgb(0,174,239) }");
}

// An alpha of 200 out of 255 lets a little of the form show through.
QString dimOverlay()
{
    return QStringLiteral("background: rgba(0,0,0,200);");
}

// The same rgb(30, 30, 30) as the main background, at alpha 190, so the panels beneath read as
// faded rather than blacked out.
QString disabledFormVeil()
{
    return QStringLiteral("background: rgba(30, 30, 30, 190);");
}

// Selected items use the look's blue, and disabled items use grey 110 on both the bar and its
// menus.
QString menuBar()
{
    return QStringLiteral(
        "QMenuBar { background: rgb(30, 30, 30); color: white; }\n"
        "QMenuBar::item { background: transparent; color: white; padding: 2px 8px; }\n"
        "QMenuBar::item:selected { background: rgb(0,174,239); }\n"
        "QMenuBar::item:disabled { color: rgb(110, 110, 110); }\n"
        "QMenu { background: rgb(40, 40, 40); color: white;"
        " border: 1px solid rgb(120, 120, 120); }\n"
        "QMenu::item { padding: 3px 20px 3px 20px; }\n"
        "QMenu::item:selected { background: rgb(0,174,239); }\n"
        "QMenu::item:disabled { color: rgb(110, 110, 110); }\n");
}

// The colour is filled into %1. For example, connected gives rgba(0,200,0,255), and not connected
// gives rgba(200,0,0,255).
QString connectionStatus(bool connected)
{
    return QStringLiteral("font:10px \"Futura\";color: %1; background: rgba(40, 40, 40, 255);"
                          " padding-left: 5px; padding-top: 2px; padding-bottom: 2px;")
        .arg(connected ? QStringLiteral("rgba(0,200,0,255)") : QStringLiteral("rgba(200,0,0,255)"));
}

// formName must equal the panel's object name, or the #%1 background rule matches nothing.
// BoxForms passes the same string to both.
QString firmwareBox(const QString &formName)
{
    return warningBoxRules(formName) + QLatin1String(kToolTipRule);
}

// The form name is fixed here and must match the object name that Ui_FwProgressForm gives its
// panel.
QString firmwareProgressBox()
{
    return warningBoxRules(QStringLiteral("FwProgressForm")) +
           QStringLiteral("QProgressBar { border: 2px solid rgb(60, 60, 60); padding: 0px;"
                          " background: white; }\n"
                          "QProgressBar::chunk { background: rgba(0,174,239,255);"
                          " border-radius: 1px; }\n");
}

QString aboutBox()
{
    return warningBoxRules(QStringLiteral("AboutForm"));
}

// The id rule matches the object name "saveAsDialogForm" set in BoxForms. A focused line edit
// narrows its border from 2 px to 1 px, which is the only cue of focus.
QString saveAsBox()
{
    return QStringLiteral(
               "#saveAsDialogForm { background: rgb(40, 40, 40); border: 3px solid rgb(0,174,239); "
               "}\n"
               "QLabel { background: transparent; color: white; font: 10px \"Futura\";"
               " border: none; }\n"
               "QPushButton, QToolButton { font: 8px \"Futura\"; color: white;"
               " background: rgb(40, 40, 40); border: 2px solid rgb(0, 174, 239); }\n"
               "QPushButton:pressed, QToolButton:pressed { background: rgb(0, 174, 239); }\n"
               "QLineEdit { font: 10px \"Futura\"; color: white; background: rgb(18, 18, 18);"
               " border: 2px solid rgb(0, 174, 239); padding-left: 2px; padding-bottom: 2px; }\n"
               "QLineEdit:focus { border: 1px solid rgb(0, 174, 239); }\n") +
           QLatin1String(kToolTipRule);
}

// Push buttons get a darker background than tool buttons. Focus on either kind turns its border
// white.
QString deleteBox()
{
    return QStringLiteral(
               "#deleteDialogForm { background: rgb(60, 60, 60); border: 4px solid rgb(0,174,239); "
               "}\n"
               "QLabel { background: transparent; color: white; font: 10px \"Futura\";"
               " border: none; }\n"
               "QToolButton { font: 9px \"Futura\"; color: white; background: rgb(40, 40, 40);"
               " border: 2px solid rgb(0, 174, 239); }\n"
               "QPushButton { font: 9px \"Futura\"; color: white; background: rgb(20, 20, 20);"
               " border: 2px solid rgb(0, 174, 239); }\n"
               "QPushButton:focus, QToolButton:focus { border-color: white; }\n"
               "QPushButton:pressed, QToolButton:pressed { background: rgb(0, 174, 239); }\n") +
           QLatin1String(kToolTipRule);
}

// Unlike the other boxes, this one is selected by class, QMessageBox, not by id. The default
// button is marked with a white border.
QString questionBox()
{
    return QStringLiteral(
        "QMessageBox { background: rgba(35,31,32,255); }\n"
        "QLabel { background: transparent; color: white; font: 12px \"Futura\"; }\n"
        "QPushButton { background: rgba(35,31,32,255); border: 2px solid rgba(0,174,239,255);"
        " font: 10px \"Futura\"; color: white; min-width: 70px; padding: 4px 8px; }\n"
        "QPushButton:default { border: 2px solid white; }\n"
        "QPushButton:pressed { background: rgba(0,174,239,255); }\n");
}

} // namespace AppStyle
