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

const char *const AppLook::kDesktopEntryName = "trevasko-advanced-editor";

QIcon AppLook::windowIcon()
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/resources/%1-%2.png")
                         .arg(QLatin1String(kDesktopEntryName))
                         .arg(size),
                     QSize(size, size));
    return icon;
}

void AppLook::apply()
{
    QApplication::setWindowIcon(windowIcon());
    QGuiApplication::setDesktopFileName(QLatin1String(kDesktopEntryName));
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
