#pragma once

#include <QProxyStyle>

// The editor's look marks the active field by its own borders; the
// platform's dotted focus frame would draw over the fixed pixel layout.
class NoFocusRectStyle : public QProxyStyle
{
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element,
                       const QStyleOption *option,
                       QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};
