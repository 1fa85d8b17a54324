/*
 * Paints each style primitive through the proxied base style, except the focus frame, which it
 * draws nothing for.
 */
#include "app/NoFocusRectStyle.h"

void NoFocusRectStyle::drawPrimitive(PrimitiveElement element,
                                     const QStyleOption *option,
                                     QPainter *painter,
                                     const QWidget *widget) const
{
    // Returning before the base call is what drops the frame.
    if (element == PE_FrameFocusRect)
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}
