#include "app/AppLook.h"

#include "app/NoFocusRectStyle.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

const char *const AppLook::kSheetSansFamily = "Futura";
const char *const AppLook::kSheetMonoFamily = "Droid Sans Mono";
const char *const AppLook::kInstalledSansFamily = "TeX Gyre Adventor";
const char *const AppLook::kInstalledMonoFamily = "Noto Mono";

static void initMainWindowResources()
{
    Q_INIT_RESOURCE(mainwindow);
}

void AppLook::apply()
{
    initMainWindowResources();
    QFont::insertSubstitution(QLatin1String(kSheetSansFamily),
                              QLatin1String(kInstalledSansFamily));
    QFont::insertSubstitution(QLatin1String(kSheetMonoFamily),
                              QLatin1String(kInstalledMonoFamily));
    if (!qobject_cast<NoFocusRectStyle *>(QApplication::style()))
        QApplication::setStyle(new NoFocusRectStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
}
