#include "app/AppLook.h"

#include "app/ComboPopupWidth.h"
#include "app/NoFocusRectStyle.h"
#include "app/ToolTipLayout.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

const char *const AppLook::kSheetSansFamily = "Futura";
const char *const AppLook::kSheetMonoFamily = "Droid Sans Mono";
// A geometric face as narrow as the one the forms were drawn for; the
// Debian package fonts-beteckna.
const char *const AppLook::kInstalledSansFamily = "BetecknaGS";
const char *const AppLook::kInstalledMonoFamily = "Noto Mono";
// The small captions and fields of the key and modline windows: a face of
// the same widths, hinted for small sizes so that digits keep apart at 8 px;
// the Debian package fonts-dejavu-extra.
const char *const AppLook::kSheetSmallFamily = "Tahoma";
const char *const AppLook::kInstalledSmallFamily = "DejaVu Sans Condensed";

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
    if (!qApp->findChild<ComboPopupWidth *>(QString(), Qt::FindDirectChildrenOnly))
        qApp->installEventFilter(new ComboPopupWidth(qApp));
}
