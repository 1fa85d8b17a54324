// Draws the images the settings window's style sheets name: the four tabs
// (checked and unchecked), the switch bars of the global page, the key
// safety bars and their bracket, the small toggles and radio buttons and
// the three parts of the pedal drawing. The menus' arrow pair is the modline
// rows' own.
#include "tools/imagetool/ImageTool.h"

#include <QPainter>
#include <QPainterPath>

namespace {

using imagetool::accent;
using imagetool::blankImage;
using imagetool::ImageFolder;

// Fill of the key safety bars' pressed state, and both ring and dot of the pressed radio button.
const QColor pressedColour(230, 0, 134);
const QColor dark(40, 40, 40);
const QColor outline(170, 170, 170);
// White at alpha 70: text of the disabled switch bars, and the value bar() compares against to
// pick their darker outline.
const QColor dimmed(255, 255, 255, 70);

// A captioned bar: filled with fill, or dark with a thin light outline when
// fill is invalid.
QImage bar(QSize size, const QString &caption, const QColor &fill, const QColor &text, int px)
{
    QImage image = blankImage(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Inset by half a pixel so the 1-pixel outline lies on whole pixels: for a 61x23 bar the body
    // spans 0.5 to 60.5 and the stroke covers pixels 0 to 60.
    const QRectF body(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    // An invalid colour, as the QColor() passed by drawImages, selects the outlined dark state.
    if (fill.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
    } else {
        // The grey 110 outline is chosen only when text is exactly dimmed, which drawImages passes
        // just for the disabled switch bars.
        painter.setPen(QPen(text == dimmed ? QColor(110, 110, 110) : outline, 1.0));
        painter.setBrush(dark);
    }
    painter.drawRoundedRect(body, 3, 3);
    painter.setFont(imagetool::boldSans(px));
    painter.setPen(text);
    painter.drawText(body, Qt::AlignCenter, caption);
    return image;
}

QImage bracket()
{
    // A stub enters at mid height and meets a vertical spine at x 18, which runs from y 8 to 67
    // with arms out to the right edge at top, middle and bottom; 37.5 is midway between 8 and 67.
    QImage image = blankImage(QSize(39, 75));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Flat caps end the stub and arms exactly at x 0 and 38; miter joins give the spine square
    // corners.
    painter.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    QPainterPath path;
    path.moveTo(0, 37.5);
    path.lineTo(18, 37.5);
    path.moveTo(38, 8);
    path.lineTo(18, 8);
    path.lineTo(18, 67);
    path.lineTo(38, 67);
    path.moveTo(18, 37.5);
    path.lineTo(38, 37.5);
    painter.drawPath(path);
    return image;
}

QImage toggle(bool on, bool focused)
{
    QImage image = blankImage(QSize(11, 11));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The rim is white when focused and accent otherwise; the face is accent when on and near
    // black when off.
    painter.setPen(QPen(focused ? Qt::white : accent, 1.0));
    painter.setBrush(on ? accent : QColor(18, 18, 18));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 10, 10), 2, 2);
    if (on) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        // The 4-pixel dot spans 3.5 to 7.5, so its centre 5.5 matches that of the square from 0.5
        // to 10.5.
        painter.drawEllipse(QRectF(3.5, 3.5, 4, 4));
    }
    return image;
}

QImage radio(const QColor &ring, const QColor &dot)
{
    QImage image = blankImage(QSize(16, 16));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ring, 1.5));
    painter.setBrush(QColor(18, 18, 18));
    painter.drawEllipse(QRectF(1, 1, 14, 14));
    // An invalid dot, as for the unchecked button, leaves only the ring; the dot from 4.5 to 11.5
    // shares the ring's centre at 8.
    if (dot.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(dot);
        painter.drawEllipse(QRectF(4.5, 4.5, 7, 7));
    }
    return image;
}

QImage pedalTop()
{
    QImage image = blankImage(QSize(92, 12));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(accent, 1.0));
    painter.setBrush(QColor(30, 30, 30));
    painter.drawRoundedRect(QRectF(0.5, 2.5, 91, 8), 3, 3);
    return image;
}

QImage pedalBase()
{
    QImage image = blankImage(QSize(92, 21));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 90, 90), 1.0));
    painter.setBrush(QColor(30, 30, 30));
    // The body takes the lower 12 pixels, y 8.5 to 20.5, leaving room above for the hinge, which
    // overlaps its top edge.
    painter.drawRoundedRect(QRectF(0.5, 8.5, 91, 12), 2, 2);
    // The hinge at the heel.
    painter.setPen(QPen(accent, 1.0));
    painter.setBrush(QColor(60, 60, 60));
    painter.drawEllipse(QRectF(1.5, 1.5, 11, 11));
    painter.setBrush(accent);
    // Inner dot from 5 to 9, centred at 7 like the ring from 1.5 to 12.5.
    painter.drawEllipse(QRectF(5, 5, 4, 4));
    return image;
}

QImage pedalArrow()
{
    QImage image = blankImage(QSize(26, 50));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor light(230, 230, 230);
    painter.setPen(QPen(light, 2.5, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    QPainterPath arc;
    arc.moveTo(6, 8);
    // One curve from (6, 8) to (6, 42) whose control points pull it out to the right, so it bows
    // toward the right edge.
    arc.cubicTo(22, 16, 22, 34, 6, 42);
    painter.drawPath(arc);
    painter.setPen(Qt::NoPen);
    painter.setBrush(light);
    // Two left-pointing heads, one at each end of the arc: tip at x 2, base at x 10 spanning 5
    // pixels above and below, y 1 to 11 for the upper one.
    for (const auto &[tip, back] :
         {std::pair{QPointF(2, 6), QPointF(10, 6)}, std::pair{QPointF(2, 44), QPointF(10, 44)}}) {
        QPainterPath head;
        head.moveTo(tip);
        head.lineTo(back + QPointF(0, -5));
        head.lineTo(back + QPointF(0, 5));
        head.closeSubpath();
        painter.drawPath(head);
    }
    return image;
}

void drawImages(ImageFolder &folder)
{
    const struct
    {
        const char *file;
        const char *caption;
    } tabs[] = {{"global", "GLOBAL"}, {"keys", "KEYS"}, {"input", "I/O"}, {"pedal", "PEDAL"}};
    for (const auto &tab : tabs) {
        const QString caption = QLatin1String(tab.caption);
        folder.save(
            bar({61, 23}, caption, accent, Qt::white, 10),
            QStringLiteral("settingsWindow_tab_%1_enabled.png").arg(QLatin1String(tab.file)));
        folder.save(
            bar({61, 23}, caption, QColor(), Qt::white, 10),
            QStringLiteral("settingsWindow_tab_%1_disabled.png").arg(QLatin1String(tab.file)));
    }

    // Switch bars: "inactive" at rest, "active" while pressed.
    const struct
    {
        const char *file;
        const char *word;
        const char *caption;
        // Only the scene changing rows set this, and they alone also get a disabled image in
        // dimmed text.
        bool disabledToo;
    } switches[] = {
        {"backlighting", "off", "BACKLIGHTING OFF", false},
        {"backlighting", "on", "BACKLIGHTING ON", false},
        {"scenechanging", "off", "SCENE CHANGING OFF", true},
        {"scenechanging", "on", "SCENE CHANGING ON", true},
        {"sensorresponse", "max", "SENSOR RESPONSE: MAXIMUM", false},
        {"sensorresponse", "average", "SENSOR RESPONSE: AVERAGE", false},
    };
    for (const auto &s : switches) {
        // A stem such as "scenechanging_off_" takes a state ending, giving
        // "scenechanging_off_inactive.png".
        const QString stem =
            QStringLiteral("%1_%2_").arg(QLatin1String(s.file), QLatin1String(s.word));
        const QString caption = QLatin1String(s.caption);
        folder.save(bar({243, 28}, caption, QColor(), Qt::white, 12),
                    stem + QLatin1String("inactive.png"));
        folder.save(bar({243, 28}, caption, accent, Qt::white, 12),
                    stem + QLatin1String("active.png"));
        if (s.disabledToo)
            folder.save(bar({243, 28}, caption, QColor(), dimmed, 12),
                        stem + QLatin1String("disabled.png"));
    }

    const struct
    {
        const char *file;
        const char *caption;
    } safety[] = {{"singlekey", "SINGLE KEY"},
                  {"adjacentlockout", "ADJACENT LOCKOUT"},
                  {"allkeys", "ALL KEYS"}};
    for (const auto &s : safety) {
        const QString stem = QStringLiteral("keysafety_%1_").arg(QLatin1String(s.file));
        const QString caption = QLatin1String(s.caption);
        folder.save(bar({123, 21}, caption, QColor(), Qt::white, 10),
                    stem + QLatin1String("inactive.png"));
        folder.save(bar({123, 21}, caption, accent, Qt::white, 10),
                    stem + QLatin1String("active.png"));
        // Key safety bars have three states: outlined inactive, accent active and pressedColour
        // pressed.
        folder.save(bar({123, 21}, caption, pressedColour, Qt::white, 10),
                    stem + QLatin1String("pressed.png"));
    }
    folder.save(bracket(), QStringLiteral("keysafety_bracket_wider.png"));

    folder.save(toggle(false, false), QStringLiteral("toggle_off.png"));
    folder.save(toggle(true, false), QStringLiteral("toggle_on.png"));
    folder.save(toggle(false, true), QStringLiteral("toggle_focus_off.png"));
    folder.save(toggle(true, true), QStringLiteral("toggle_focus_on.png"));
    // Unchecked: grey ring and no dot, since QColor() is invalid.
    folder.save(radio(outline, QColor()), QStringLiteral("radiobutton_unchecked.png"));
    folder.save(radio(pressedColour, pressedColour), QStringLiteral("radiobutton_pressed.png"));
    folder.save(radio(accent, accent), QStringLiteral("radiobutton_checked.png"));

    folder.save(pedalTop(), QStringLiteral("pedal_top.png"));
    folder.save(pedalBase(), QStringLiteral("pedal_base.png"));
    folder.save(pedalArrow(), QStringLiteral("pedal_arrow.png"));
}

} // namespace

int main(int argc, char *argv[])
{
    // No scales given, so the default passes at 1 and 2 write every file twice, the second with an
    // @2x name.
    return imagetool::runImageTool(argc, argv, "settingsimages", drawImages);
}
