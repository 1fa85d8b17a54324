// Draws the images the editor's style sheets name:
// - modline_enableN_toggle_on/off.png (N = 1..6): the numbered switch at the
//   left of each modline row, an accent badge with a white digit when the
//   row is enabled and a dark one with a grey digit when it is not;
// - modline_display_enable_on/off.png: the display-link radio's indicator;
// - modline_combobox_menu_arrows.png: the up/down arrows of the row's menus;
// - modline_led_display_arrow.png: the arrow above the display-link radio;
// - openkeywindowK_active/inactive.png (K = 1..10): the key box's round
//   open-window button with the key's label (K modulo 10);
// - the key window's header (the nav window shares them): the column
//   captions and their brackets (keyWindow_*_label, *_label_bracket), the
//   LED+DISPLAY SETTINGS switch (keyWindow_ledSettings_toggle_on/off), the
//   add and delete row buttons, the upright COUNT caption (counter_label),
//   the counter's wrap check box (checkbox_on/off/off_disabled) and the
//   disc behind the key's label (modline_window_label_background);
// - the nav pad's own: the round open-window button with an N
//   (openkeywindowNav_active/inactive), the upright MODE caption
//   (mode_label) and the indicator of the pad's mode radios
//   (radiobutton_unchecked/checked/pressed).
#include "core/SystemNames.h"
#include "tools/imagetool/ImageTool.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

using imagetool::accent;
using imagetool::blankImage;
using imagetool::boldSans;
using imagetool::darkDisc;
using imagetool::ImageFolder;
using imagetool::lightGrey;

// The modline and key badges: the disc stays the ring's width inside the
// image, and the white rim of a lit badge is thinner than the accent ring.
QImage badge(QSize size, const QString &text, bool on, int fontPixels, qreal ring)
{
    return imagetool::badge(size, text, on, fontPixels, {ring, ring * 0.7, ring});
}

// The display-link indicator: a ring, filled with the accent when on.
QImage displayEnable(bool on)
{
    QImage image = blankImage(QSize(14, 14));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(on ? QColor(Qt::white) : accent, 1.5));
    painter.setBrush(on ? accent : darkDisc);
    painter.drawEllipse(QRectF(1, 1, 12, 12));
    if (on) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(4.5, 4.5, 5, 5));
    }
    return image;
}

// Points down from the LED columns' header to the display-link radio.
QImage ledDisplayArrow()
{
    QImage image = blankImage(QSize(20, 16));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(accent, 2.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(10, 2), QPointF(10, 10));
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    QPainterPath head;
    head.moveTo(5, 9);
    head.lineTo(15, 9);
    head.lineTo(10, 15);
    head.closeSubpath();
    painter.drawPath(head);
    return image;
}

QFont captionFont(int pixelSize)
{
    QFont font = boldSans(pixelSize);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return font;
}

// A column caption, white capitals centred in the image.
QImage caption(QSize size, const QString &text)
{
    QImage image = blankImage(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // As large as the height allows, smaller where the words are too wide.
    QFont font = captionFont(size.height() - 2);
    while (font.pixelSize() > 6 && QFontMetrics(font).horizontalAdvance(text) > size.width() - 2)
        font.setPixelSize(font.pixelSize() - 1);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, text);
    return image;
}

// A white bracket spanning the columns below a caption: a line with its
// ends turned down towards the rows and a notch up to the caption.
QImage bracket(int width)
{
    QImage image = blankImage(QSize(width, 11));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    const qreal right = width - 1.5;
    QPainterPath path;
    path.moveTo(1.5, 10);
    path.lineTo(1.5, 4.5);
    path.lineTo(right, 4.5);
    path.lineTo(right, 10);
    painter.drawPath(path);
    painter.drawLine(QPointF(width / 2.0, 4.5), QPointF(width / 2.0, 1));
    return image;
}

// The switch that widens the window: dark in an accent border when off,
// on the accent when on. The check box shows only its first 160 pixels, so
// the switch is drawn inside them.
QImage ledSettingsToggle(bool on)
{
    QImage image = blankImage(QSize(165, 20));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(on ? QColor(Qt::white) : accent, 1.5));
    painter.setBrush(on ? accent : darkDisc);
    const QRectF body(1, 1, 156, 18);
    painter.drawRoundedRect(body, 3, 3);
    painter.setFont(captionFont(10));
    painter.setPen(on ? QColor(Qt::white) : lightGrey);
    painter.drawText(body, Qt::AlignCenter, QStringLiteral("LED+DISPLAY SETTINGS"));
    return image;
}

// The add and delete row buttons: a white plus or minus in a dark square
// with an accent border, on the accent while pressed.
QImage rowButton(bool plus, bool pressed)
{
    QImage image = blankImage(QSize(22, 22));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(pressed ? QColor(Qt::white) : accent, 1.5));
    painter.setBrush(pressed ? accent : darkDisc);
    painter.drawRect(QRectF(1, 1, 20, 20));
    painter.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(6, 11), QPointF(16, 11));
    if (plus)
        painter.drawLine(QPointF(11, 6), QPointF(11, 16));
    return image;
}

// A word written top to bottom, one capital under the other.
QImage uprightWord(QSize size, const QString &word)
{
    QImage image = blankImage(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(boldSans(7));
    painter.setPen(Qt::white);
    const qreal step = qreal(size.height()) / word.size();
    for (int i = 0; i < word.size(); ++i)
        painter.drawText(QRectF(0, i * step, size.width(), step), Qt::AlignCenter,
                         QString(word.at(i)));
    return image;
}

// The counter's wrap check box: an accent-bordered square, ticked when on,
// dimmed when disabled.
QImage checkBox(bool on, bool disabled)
{
    QImage image = blankImage(QSize(18, 19));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor border = accent;
    if (disabled)
        border.setAlpha(75);
    painter.setPen(QPen(border, 1.5));
    painter.setBrush(on ? accent : QColor(20, 20, 20, disabled ? 75 : 255));
    painter.drawRect(QRectF(1.5, 2, 15, 15));
    if (on) {
        painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(5, 10);
        tick.lineTo(8, 13.5);
        tick.lineTo(13.5, 6);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    }
    return image;
}

// The disc behind the key window's label.
QImage labelBackground()
{
    QImage image = blankImage(QSize(25, 25));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1.2));
    painter.setBrush(accent);
    painter.drawEllipse(QRectF(1, 1, 23, 23));
    return image;
}

// The nav box's button: a white N in a dark disc ringed with the accent;
// pressed, the disc takes the accent and a white ring.
QImage navBadge(bool pressed)
{
    QImage image = badge(QSize(38, 38), QString(), pressed, 20, 2.0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(boldSans(20));
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, 38, 38), Qt::AlignCenter, QStringLiteral("N"));
    return image;
}

// The mode radios' 16-pixel indicator: an accent ring, with an accent dot
// when checked; while pressed, a white ring around a dimmed dot.
QImage modeRadio(bool checked, bool pressed)
{
    QImage image = blankImage(QSize(16, 16));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(pressed ? QColor(Qt::white) : accent, 1.5));
    painter.setBrush(QColor(20, 20, 20));
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    if (checked || pressed) {
        QColor dot = accent;
        if (pressed)
            dot.setAlpha(140);
        painter.setPen(Qt::NoPen);
        painter.setBrush(dot);
        painter.drawEllipse(QRectF(4.5, 4.5, 7, 7));
    }
    return image;
}

void drawImages(ImageFolder &folder)
{
    for (int n = 1; n <= trevasko::kModlineCount; ++n) {
        const QString digit = QString::number(n);
        folder.save(badge(QSize(17, 17), digit, true, 10, 1.2),
                    QStringLiteral("modline_enable%1_toggle_on.png").arg(n));
        folder.save(badge(QSize(17, 17), digit, false, 10, 1.2),
                    QStringLiteral("modline_enable%1_toggle_off.png").arg(n));
    }
    for (int k = 1; k <= trevasko::kKeyCount; ++k) {
        // The tenth key is labelled 0.
        const QString label = QString::number(k % 10);
        folder.save(badge(QSize(38, 38), label, true, 20, 2.0),
                    QStringLiteral("openkeywindow%1_active.png").arg(k));
        folder.save(badge(QSize(38, 38), label, false, 20, 2.0),
                    QStringLiteral("openkeywindow%1_inactive.png").arg(k));
    }
    folder.save(caption(QSize(31, 11), QStringLiteral("INITS")),
                QStringLiteral("keyWindow_inits_label.png"));
    folder.save(caption(QSize(95, 11), QStringLiteral("DATA SOURCES")),
                QStringLiteral("keyWindow_dataSources_label.png"));
    folder.save(caption(QSize(108, 13), QStringLiteral("DATA MODIFIERS")),
                QStringLiteral("keyWindow_dataModifiers_label.png"));
    folder.save(caption(QSize(113, 14), QStringLiteral("OUTPUT SETTINGS")),
                QStringLiteral("keyWindow_outputSettings_label.png"));
    folder.save(bracket(53), QStringLiteral("keyWindow_inits_label_bracket.png"));
    folder.save(bracket(95), QStringLiteral("keyWindow_dataSources_label_bracket.png"));
    folder.save(bracket(318), QStringLiteral("keyWindow_dataModifiers_label_bracket.png"));
    folder.save(bracket(304), QStringLiteral("keyWindow_outputSettings_label_bracket.png"));
    folder.save(ledSettingsToggle(true), QStringLiteral("keyWindow_ledSettings_toggle_on.png"));
    folder.save(ledSettingsToggle(false), QStringLiteral("keyWindow_ledSettings_toggle_off.png"));
    folder.save(rowButton(true, false),
                QStringLiteral("keyWindow_addModline_button_not_clicked.png"));
    folder.save(rowButton(true, true), QStringLiteral("keyWindow_addModline_button_clicked.png"));
    folder.save(rowButton(false, false),
                QStringLiteral("keyWindow_deleteModline_button_not_clicked.png"));
    folder.save(rowButton(false, true),
                QStringLiteral("keyWindow_deleteModline_button_clicked.png"));
    folder.save(uprightWord(QSize(16, 39), QStringLiteral("COUNT")),
                QStringLiteral("counter_label.png"));
    folder.save(checkBox(false, false), QStringLiteral("checkbox_off.png"));
    folder.save(checkBox(true, false), QStringLiteral("checkbox_on.png"));
    folder.save(checkBox(false, true), QStringLiteral("checkbox_off_disabled.png"));
    folder.save(labelBackground(), QStringLiteral("modline_window_label_background.png"));
    folder.save(displayEnable(true), QStringLiteral("modline_display_enable_on.png"));
    folder.save(displayEnable(false), QStringLiteral("modline_display_enable_off.png"));
    folder.save(imagetool::menuArrows(), QStringLiteral("modline_combobox_menu_arrows.png"));
    folder.save(ledDisplayArrow(), QStringLiteral("modline_led_display_arrow.png"));
    folder.save(navBadge(true), QStringLiteral("openkeywindowNav_active.png"));
    folder.save(navBadge(false), QStringLiteral("openkeywindowNav_inactive.png"));
    folder.save(uprightWord(QSize(16, 38), QStringLiteral("MODE")),
                QStringLiteral("mode_label.png"));
    folder.save(modeRadio(false, false), QStringLiteral("radiobutton_unchecked.png"));
    folder.save(modeRadio(true, false), QStringLiteral("radiobutton_checked.png"));
    folder.save(modeRadio(false, true), QStringLiteral("radiobutton_pressed.png"));
}

} // namespace

int main(int argc, char *argv[])
{
    return imagetool::runImageTool(argc, argv, "editorart", drawImages);
}
