// Draws the 33 images of the setlist window: for every row an "on" badge
// (accent disc, white rim, white number) and an "off" badge (dark disc in an
// accent ring, grey number), and the combo box's up/down arrow pair.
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

// Rows 3 and 10 are one pixel shorter; the window's style sheet shows the
// badges unscaled, so the sizes are kept as the window expects them.
QSize badgeSize(int row, bool on)
{
    const int width = on ? 18 : 19;
    const int height = (row == 3 || row == 10) ? 18 : 19;
    return {width, height};
}

QImage blankImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void drawNumber(QPainter &painter, const QRectF &disc, int row, const QColor &colour)
{
    QFont font(QStringLiteral("TeX Gyre Heros"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    // Two digits need a smaller face to stay inside the disc.
    font.setPixelSize(row < 10 ? 11 : 9);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(disc, Qt::AlignCenter, QString::number(row));
}

QImage badge(int row, bool on)
{
    QImage image = blankImage(badgeSize(row, on));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal side = qMin(image.width(), image.height());
    const QRectF disc((image.width() - side) / 2.0 + 0.5, (image.height() - side) / 2.0 + 0.5,
                      side - 1.0, side - 1.0);
    if (on) {
        painter.setPen(QPen(Qt::white, 1.0));
        painter.setBrush(accent);
    } else {
        painter.setPen(QPen(accent, 1.5));
        painter.setBrush(darkDisc);
    }
    painter.drawEllipse(disc);
    drawNumber(painter, disc, row, on ? Qt::white : lightGrey);
    return image;
}

QImage arrows()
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
        QTextStream(stderr) << "usage: setlistimages <output folder>\n";
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral("."))) {
        QTextStream(stderr) << "cannot create " << dir.path() << "\n";
        return 1;
    }
    bool ok = true;
    for (int row = 1; row <= 16; ++row) {
        ok &= save(badge(row, true), dir, QStringLiteral("setlistWindow_enable%1_on.png").arg(row));
        ok &=
            save(badge(row, false), dir, QStringLiteral("setlistWindow_enable%1_off.png").arg(row));
    }
    ok &= save(arrows(), dir, QStringLiteral("setlist_combobox_menu_arrows.png"));
    return ok ? 0 : 1;
}
