// Draws the images the editor's style sheets name:
// - modline_enableN_toggle_on/off.png (N = 1..6): the numbered switch at the
//   left of each modline row, an accent badge with a white digit when the
//   row is enabled and a dark one with a grey digit when it is not;
// - modline_display_enable_on/off.png: the display-link radio's indicator;
// - modline_combobox_menu_arrows.png: the up/down arrows of the row's menus;
// - modline_led_display_arrow.png: the arrow above the display-link radio;
// - openkeywindowK_active/inactive.png (K = 1..10): the key box's round
//   open-window button with the key's label (K modulo 10).
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

namespace {

const QColor accent(0, 174, 239);
const QColor darkDisc(40, 40, 41);
const QColor lightGrey(200, 200, 200);

QImage blankImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QFont badgeFont(int pixelSize)
{
    QFont font(QStringLiteral("TeX Gyre Heros"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    font.setPixelSize(pixelSize);
    return font;
}

// A round badge filling the image: accent with a white rim and white text
// when on, dark in an accent ring with grey text when off.
QImage badge(QSize size, const QString &text, bool on, int fontPixels, qreal ring)
{
    QImage image = blankImage(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal side = qMin(image.width(), image.height()) - ring;
    const QRectF disc((image.width() - side) / 2.0, (image.height() - side) / 2.0, side, side);
    if (on) {
        painter.setPen(QPen(Qt::white, ring * 0.7));
        painter.setBrush(accent);
    } else {
        painter.setPen(QPen(accent, ring));
        painter.setBrush(darkDisc);
    }
    painter.drawEllipse(disc);
    painter.setFont(badgeFont(fontPixels));
    painter.setPen(on ? QColor(Qt::white) : lightGrey);
    painter.drawText(disc, Qt::AlignCenter, text);
    return image;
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

QImage menuArrows()
{
    QImage image = blankImage(QSize(6, 12));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    QPainterPath up;
    up.moveTo(3, 0.5);
    up.lineTo(6, 5);
    up.lineTo(0, 5);
    up.closeSubpath();
    QPainterPath down;
    down.moveTo(0, 7);
    down.lineTo(6, 7);
    down.lineTo(3, 11.5);
    down.closeSubpath();
    painter.drawPath(up);
    painter.drawPath(down);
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

bool save(const QImage &image, const QDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    if (!image.save(path, "PNG")) {
        QTextStream(stderr) << "cannot write " << path << "\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: editorart <output folder>\n";
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral("."))) {
        QTextStream(stderr) << "cannot create " << dir.path() << "\n";
        return 1;
    }
    bool ok = true;
    for (int n = 1; n <= 6; ++n) {
        const QString digit = QString::number(n);
        ok &= save(badge(QSize(17, 17), digit, true, 10, 1.2), dir,
                   QStringLiteral("modline_enable%1_toggle_on.png").arg(n));
        ok &= save(badge(QSize(17, 17), digit, false, 10, 1.2), dir,
                   QStringLiteral("modline_enable%1_toggle_off.png").arg(n));
    }
    for (int k = 1; k <= 10; ++k) {
        // The tenth key is labelled 0.
        const QString label = QString::number(k % 10);
        ok &= save(badge(QSize(38, 38), label, true, 20, 2.0), dir,
                   QStringLiteral("openkeywindow%1_active.png").arg(k));
        ok &= save(badge(QSize(38, 38), label, false, 20, 2.0), dir,
                   QStringLiteral("openkeywindow%1_inactive.png").arg(k));
    }
    ok &= save(displayEnable(true), dir, QStringLiteral("modline_display_enable_on.png"));
    ok &= save(displayEnable(false), dir, QStringLiteral("modline_display_enable_off.png"));
    ok &= save(menuArrows(), dir, QStringLiteral("modline_combobox_menu_arrows.png"));
    ok &= save(ledDisplayArrow(), dir, QStringLiteral("modline_led_display_arrow.png"));
    return ok ? 0 : 1;
}
