#include "app/MainWindowForm.h"

#include "app/AppStyle.h"
#include "widgets/FormParts.h"

namespace {

QFont futura(int pixelSize)
{
    QFont font(QStringLiteral("Futura"));
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Normal);
    return font;
}

using FormParts::raisedPanel;

QLabel *imageLabel(QWidget *parent, const char *name, const QRect &geometry, const char *image)
{
    return FormParts::imageLabel(
        parent, name, geometry,
        QStringLiteral("background-image: url(%1); border: none;").arg(QLatin1String(image)));
}

QToolButton *presetButton(QWidget *parent, const char *name, const QRect &geometry)
{
    return FormParts::named(new QToolButton(parent), name, geometry);
}

QPushButton *windowButton(QWidget *parent, const char *name, const QRect &geometry)
{
    QPushButton *button = FormParts::named(new QPushButton(parent), name, geometry);
    button->setMinimumSize(96, 30);
    button->setMaximumSize(110, 35);
    button->setFont(futura(16));
    button->setStyleSheet(AppStyle::windowButton());
    return button;
}

} // namespace

void Ui_MainWindow::setupUi(QMainWindow *mainWindow)
{
    if (mainWindow->objectName().isEmpty())
        mainWindow->setObjectName(QStringLiteral("MainWindow"));
    mainWindow->resize(kFormWidth, kFormHeight);
    mainWindow->setStyleSheet(AppStyle::mainWindow());

    centralWidget = new QWidget(mainWindow);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));

    connectedLabel = new QLabel(centralWidget);
    connectedLabel->setObjectName(QStringLiteral("connectedLabel"));
    connectedLabel->setGeometry(558, 81, 133, 22);
    connectedLabel->setFont(futura(10));
    connectedLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connectedLabel->setStyleSheet(AppStyle::connectedLabelInitial());

    frame_presets = raisedPanel(centralWidget, "frame_presets", QRect(10, 5, 235, 109));
    frame_presets->setStyleSheet(
        QStringLiteral("QFrame#frame_presets { background: transparent; border: none; }"));

    frame_innerpresets = raisedPanel(frame_presets, "frame_innerpresets", QRect(1, -2, 237, 108));
    frame_innerpresets->setStyleSheet(AppStyle::presetPanel());

    save = presetButton(frame_innerpresets, "save", QRect(15, 42, 46, 20));
    save->setStyleSheet(AppStyle::saveClean());
    saveas = presetButton(frame_innerpresets, "saveas", QRect(70, 42, 46, 20));
    revert = presetButton(frame_innerpresets, "revert", QRect(124, 42, 46, 20));
    deletepreset = presetButton(frame_innerpresets, "deletepreset", QRect(178, 42, 46, 20));

    presetmenu = new QComboBox(frame_innerpresets);
    presetmenu->setObjectName(QStringLiteral("presetmenu"));
    presetmenu->setGeometry(15, 10, 209, 26);
    presetmenu->setEditable(false);
    presetmenu->setFrame(true);
    presetmenu->setAutoFillBackground(false);
    presetmenu->setStyleSheet(AppStyle::presetMenu());

    presetlabel = imageLabel(frame_innerpresets, "presetlabel", QRect(-4, 9, 14, 93),
                             ":/resources/mainWindow_preset_label.png");

    update = new QToolButton(frame_presets);
    update->setObjectName(QStringLiteral("update"));
    update->setGeometry(16, 65, 209, 33);
    update->setStyleSheet(AppStyle::sendButton());

    label = imageLabel(centralWidget, "label", QRect(492, 7, 184, 65),
                       ":/resources/mainWindow_logo.png");

    frame_displayname = raisedPanel(centralWidget, "frame_displayname", QRect(579, 130, 101, 64));
    frame_displayname->setStyleSheet(AppStyle::displayNameFrame());

    displayName = new QLineEdit(frame_displayname);
    displayName->setObjectName(QStringLiteral("displayName"));
    displayName->setGeometry(9, 22, 83, 33);
    displayName->setMaxLength(4);
    displayName->setAlignment(Qt::AlignCenter);
    displayName->setStyleSheet(AppStyle::displayName());

    presetlabel_3 = imageLabel(frame_displayname, "presetlabel_3", QRect(14, 8, 73, 10),
                               ":/resources/mainWindow_displayname_label.png");

    label_2 = new QLabel(centralWidget);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setGeometry(10, 115, 670, 10);
    label_2->setStyleSheet(AppStyle::separator());

    frame_editormode = raisedPanel(centralWidget, "frame_editormode", QRect(245, 5, 228, 109));
    frame_editormode->setStyleSheet(
        QStringLiteral("QFrame#frame_editormode { background: transparent; border: none; }"));

    mode = new QCheckBox(frame_editormode);
    mode->setObjectName(QStringLiteral("mode"));
    mode->setGeometry(7, 7, 215, 53);
    mode->setChecked(true);
    mode->setEnabled(false);
    mode->setStyleSheet(AppStyle::modeSwitch());

    opensetlist = windowButton(frame_editormode, "opensetlist", QRect(7, 65, 104, 33));
    opensettings = windowButton(frame_editormode, "opensettings", QRect(117, 65, 104, 33));

    mainWindow->setCentralWidget(centralWidget);

    statusBar = new QStatusBar(mainWindow);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    mainWindow->setStatusBar(statusBar);
    statusBar->hide();

    retranslateUi(mainWindow);
}

void Ui_MainWindow::retranslateUi(QMainWindow *mainWindow)
{
    mainWindow->setWindowTitle(QStringLiteral("MainWindow"));
    connectedLabel->setText(QStringLiteral("TREVASKO CONNECTED"));
    connectedLabel->setToolTip(QString());
    save->setText(QStringLiteral("SAVE"));
    save->setToolTip(QStringLiteral("Save any changes to the <br>current preset."));
    saveas->setText(QStringLiteral("SAVE AS"));
    saveas->setToolTip(QStringLiteral("Save the current settings<br> to a new preset slot."));
    revert->setText(QStringLiteral("REVERT"));
    revert->setToolTip(QStringLiteral("Revert any unsaved <br>changes in the current <br>preset to "
                                      "its previously <br>saved state."));
    deletepreset->setText(QStringLiteral("DELETE"));
    deletepreset->setToolTip(QStringLiteral("Delete the currently selected preset."));
    presetmenu->setToolTip(QStringLiteral("The preset currently being edited"));
    update->setText(QStringLiteral("Send To Trevasko"));
    update->setToolTip(QStringLiteral("<html><head/><body><p>\"Make it so.\"</p><p>Update the "
                                      "presets <br />on your Trevasko with the <br />current "
                                      "setlist.</p></body></html>"));
    displayName->setText(QStringLiteral("VARD"));
    displayName->setToolTip(
        QStringLiteral("Sets the current preset's display name. <p> Anything entered here appears "
                       "on<br> the Trevasko's alphanumeric display<br> when the preset is "
                       "selected. <p>Limited to a maximum of four <br>characters."));
    mode->setText(QString());
    mode->setToolTip(QStringLiteral("Switch between Hosted and Standalone mode."));
    opensetlist->setText(QStringLiteral("Setlist"));
    opensetlist->setToolTip(QStringLiteral("Open the setlist window."));
    opensettings->setText(QStringLiteral("Settings"));
    opensettings->setToolTip(QStringLiteral("Open the settings window."));
}
