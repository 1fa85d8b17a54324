/*
 * Reads the numbered and state sheets from compiled-in resources, once, into the copy shared gives
 * out.
 */
#include "widgets/StyleSheets.h"

#include <QFile>
#include <QTextStream>

StyleSheets::StyleSheets()
{
    // Numbers start at 1, so sheet n lands at index n - 1.
    for (int n = 1; n <= trevasko::kModlineCount; ++n)
        modlineEnableSheets.append(
            readSheet(QStringLiteral(":/resources/modline_enable%1_stylesheet.qss").arg(n)));
    for (int k = 1; k <= trevasko::kKeyCount; ++k)
        openWindowSheets.append(
            readSheet(QStringLiteral(":/resources/keybox_openwindow%1_stylesheet.qss").arg(k)));
    boxSelectedSheet = readSheet(QStringLiteral(":/resources/keybox_boxselected.qss"));
    boxNotSelectedSheet = readSheet(QStringLiteral(":/resources/keybox_boxnotselected.qss"));
}

const StyleSheets &StyleSheets::shared()
{
    // A function-local static: built on the first call, with initialization guarded by the
    // language.
    static const StyleSheets sheets;
    return sheets;
}

QString StyleSheets::readSheet(const QString &resource)
{
    QFile file(resource);
    // An unreadable resource gives the empty text, which keeps each sheet at its index.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream stream(&file);
    return stream.readAll();
}
