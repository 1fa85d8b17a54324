#include "app/AppLook.h"
#include "app/MainWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    AppLook::apply();
    int exitCode = 0;
    {
        // The window goes before the application object.
        MainWindow window;
        window.show();
        exitCode = app.exec();
    }
    return exitCode;
}
