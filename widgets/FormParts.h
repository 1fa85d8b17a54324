#pragma once

#include <QFont>
#include <QList>
#include <QRect>
#include <QWidget>

// The small steps every form of the key and nav windows takes alike.
namespace FormParts {

// Names and places a widget the way the designer would.
template <typename W> W *named(W *widget, const char *name, const QRect &geometry)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

// A family of the look at a pixel size, regular and upright.
inline QFont font(const char *family, int pixelSize)
{
    QFont result{QLatin1String(family)};
    result.setPixelSize(pixelSize);
    result.setWeight(QFont::Normal);
    result.setItalic(false);
    return result;
}

// Tab leads from each widget to the next one in the list.
inline void setTabChain(const QList<QWidget *> &order)
{
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

} // namespace FormParts
