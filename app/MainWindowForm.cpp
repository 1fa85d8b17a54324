#include "app/MainWindowForm.h"

#include "app/AppStyle.h"

#include <QFont>

namespace {

QFont futura(int pixelSize)
{
    QFont font(QStringLiteral("Futura"));
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace

void Ui_MainWindow::setupUi(QMainWindow *mainWindow)
{
    // The window's sheet first, so that the form's widgets are styled once,
    // as they are made.
    mainWindow->setStyleSheet(AppStyle::mainWindow());
    Ui_MainWindowDesign::setupUi(mainWindow);

    connectedLabel->setFont(futura(10));
    connectedLabel->setStyleSheet(AppStyle::connectedLabelInitial());
    save->setStyleSheet(AppStyle::saveClean());
    for (QPushButton *button : {opensetlist, opensettings})
        button->setFont(futura(16));
    statusBar->hide();
}
