#include "app/AppLook.h"

#include "app/NoFocusRectStyle.h"
#include "app/ToolTipLayout.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

const char *const AppLook::kSheetSansFamily = "Futura";
const char *const AppLook::kSheetMonoFamily = "Droid Sans Mono";
const char *const AppLook::kInstalledSansFamily = "TeX Gyre Adventor";
const char *const AppLook::kInstalledMonoFamily = "Noto Mono";
// The small captions and fields of the key and modline windows.
const char *const AppLook::kSheetSmallFamily = "Tahoma";
const char *const AppLook::kInstalledSmallFamily = "TeX Gyre Heros";

void AppLook::apply()
{
    QFont::insertSubstitution(QLatin1String(kSheetSansFamily), QLatin1String(kInstalledSansFamily));
    QFont::insertSubstitution(QLatin1String(kSheetMonoFamily), QLatin1String(kInstalledMonoFamily));
    QFont::insertSubstitution(QLatin1String(kSheetSmallFamily),
                              QLatin1String(kInstalledSmallFamily));
    if (!qobject_cast<NoFocusRectStyle *>(QApplication::style()))
        QApplication::setStyle(
            new NoFocusRectStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    if (!qApp->findChild<ToolTipLayout *>(QString(), Qt::FindDirectChildrenOnly))
        qApp->installEventFilter(new ToolTipLayout(qApp));
}
