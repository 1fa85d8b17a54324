#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TrevaskoAdvancedEditor"));
    QApplication::setOrganizationName(QStringLiteral("BrantwickInstruments"));
    return 0;
}
