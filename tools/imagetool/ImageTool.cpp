/*
 * Runs an image tool and gives it its canvas: runImageTool checks for one argument, creates the
 * output folder and calls draw once per scale with a fresh ImageFolder. The scale of the current
 * pass lives in s_scale, which runImageTool sets before each draw and resets to 1 afterwards;
 * blankImage, and so badge and menuArrows, draw at that scale only when called inside draw.
 * ImageFolder adds the scale to each name and records failed writes, which runImageTool folds into
 * the exit status.
 */
#include "tools/imagetool/ImageTool.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

namespace imagetool {

namespace {
// The scale runImageTool draws at now.
int s_scale = 1;
} // namespace

ImageFolder::ImageFolder(const QDir &dir, int scale)
    : m_dir(dir)
    , m_scale(scale)
{}

bool ImageFolder::save(const QImage &image, const QString &name)
{
    QString scaledName = name;
    if (m_scale != 1)
        scaledName.insert(name.lastIndexOf(QLatin1Char('.')), QStringLiteral("@%1x").arg(m_scale));
    const QString path = filePath(scaledName);
    if (!image.save(path, "PNG")) {
        QTextStream(stderr) << "cannot write " << path << "\n";
        // Never set back to true, so one failed write marks the whole pass.
        m_allWritten = false;
        return false;
    }
    return true;
}

QString ImageFolder::filePath(const QString &name) const
{
    return m_dir.filePath(name);
}

bool ImageFolder::allWritten() const
{
    return m_allWritten;
}

int runImageTool(int argc,
                 char *argv[],
                 const char *toolName,
                 const std::function<void(ImageFolder &)> &draw,
                 std::initializer_list<int> scales)
{
    // Made before the argument check and alive through every draw, since fonts and text drawing
    // need a QGuiApplication.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: " << toolName << " <output folder>\n";
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral("."))) {
        QTextStream(stderr) << "cannot create " << dir.path() << "\n";
        return 1;
    }
    bool allWritten = true;
    for (const int scale : scales) {
        s_scale = scale;
        ImageFolder folder(dir, scale);
        draw(folder);
        // A failure in any pass makes the exit status 1, though later passes still run.
        allWritten = allWritten && folder.allWritten();
    }
    s_scale = 1;
    return allWritten ? 0 : 1;
}

QImage blankImage(QSize size)
{
    // A 16x16 point image at scale 2 has 32x32 pixels; the pixel ratio lets a painter still
    // address it as 16x16.
    QImage image(size * s_scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(s_scale);
    image.fill(Qt::transparent);
    return image;
}

QFont boldSans(int pixelSize)
{
    QFont font(QStringLiteral("TeX Gyre Heros"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    font.setPixelSize(pixelSize);
    return font;
}

QImage badge(QSize size, const QString &text, bool lit, int fontPixels, const BadgeRims &rims)
{
    QImage image = blankImage(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // For an 18x19 badge with inset 1, side is 17 and the disc sits at (0.5, 1.0), centred in the
    // image.
    const qreal side = qMin(size.width(), size.height()) - rims.inset;
    const QRectF disc((size.width() - side) / 2.0, (size.height() - side) / 2.0, side, side);
    if (lit) {
        painter.setPen(QPen(Qt::white, rims.lit));
        painter.setBrush(accent);
    } else {
        painter.setPen(QPen(accent, rims.unlit));
        painter.setBrush(darkDisc);
    }
    painter.drawEllipse(disc);
    painter.setFont(boldSans(fontPixels));
    painter.setPen(lit ? QColor(Qt::white) : lightGrey);
    painter.drawText(disc, Qt::AlignCenter, text);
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

} // namespace imagetool
