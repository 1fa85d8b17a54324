#pragma once

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

// The small steps every form takes alike (main window, boxes, settings,
// key and nav windows). The looks (fonts, sheets) stay with each form.
namespace FormParts {

// Names and places a widget the way the designer would.
template <typename W> W *named(W *widget, const QString &name, const QRect &geometry)
{
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

template <typename W> W *named(W *widget, const char *name, const QRect &geometry)
{
    return named(widget, QString(QLatin1String(name)), geometry);
}

// A styled panel with a raised frame.
inline QFrame *raisedPanel(QWidget *parent, const char *name, const QRect &geometry)
{
    QFrame *frame = named(new QFrame(parent), name, geometry);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    return frame;
}

// A label, named and placed.
inline QLabel *label(QWidget *parent, const QString &name, const QRect &geometry)
{
    return named(new QLabel(parent), name, geometry);
}

inline QLabel *label(QWidget *parent, const char *name, const QRect &geometry)
{
    return named(new QLabel(parent), name, geometry);
}

// A label in a font of the form's look.
inline QLabel *
textLabel(QWidget *parent, const char *name, const QRect &geometry, const QFont &look)
{
    QLabel *result = label(parent, name, geometry);
    result->setFont(look);
    return result;
}

// A caption or bracket drawn by its image alone: the form's sheet names the
// image.
inline QLabel *
imageLabel(QWidget *parent, const char *name, const QRect &geometry, const QString &imageSheet)
{
    QLabel *result = label(parent, name, geometry);
    result->setStyleSheet(imageSheet);
    return result;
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
