// Draws the main window's images into the folder given as the only argument:
//   mainwindowart resources/mainwindow
// The art is our own: flat shapes and the installed TeX Gyre Adventor face.

#include "tools/imagetool/ImageTool.h"

#include <QPainter>
#include <QTextStream>

namespace {

using imagetool::ImageFolder;

const QColor kBlue(0, 174, 239);
const QColor kPink(230, 0, 134);
const QColor kPanel(40, 40, 40);
const QColor kDark(24, 24, 24);
const QColor kText(235, 235, 235);
const QColor kDimText(120, 120, 120);

QFont face(int pixelSize, bool bold = false)
{
    QFont font(QStringLiteral("TeX Gyre Adventor"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Ten small pads in two rows of five, the controller's face in miniature.
void drawPads(QPainter &p, const QRectF &area)
{
    const qreal gap = 2;
    const qreal w = (area.width() - 4 * gap) / 5;
    const qreal h = (area.height() - gap) / 2;
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 5; ++col) {
            const QRectF pad(area.left() + col * (w + gap), area.top() + row * (h + gap), w, h);
            p.setPen(Qt::NoPen);
            p.setBrush(row == 0 && col == 2 ? kPink : (row == 0 ? kBlue : kBlue.darker(160)));
            p.drawRoundedRect(pad, 1.5, 1.5);
        }
    }
}

QImage logo()
{
    QImage image = imagetool::blankImage(QSize(184, 65));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    drawPads(p, QRectF(4, 10, 46, 20));

    p.setPen(kText);
    p.setFont(face(24, true));
    p.drawText(QRectF(56, 2, 128, 34), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("trevasko"));

    p.setPen(kBlue);
    p.setFont(face(10, true));
    p.drawText(QRectF(4, 38, 180, 14), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("ADVANCED EDITOR"));

    p.setPen(QPen(kPink, 2));
    p.drawLine(QPointF(4, 56), QPointF(120, 56));
    return image;
}

QImage presetLabel()
{
    QImage image = imagetool::blankImage(QSize(14, 93));
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(0, 93);
    p.rotate(-90);
    p.setPen(kText);
    // The form shows the label 4 pixels left of its panel: keep the
    // lettering in the 10 pixels that remain visible.
    p.setFont(face(8, true));
    p.drawText(QRectF(0, 4, 93, 10), Qt::AlignCenter, QStringLiteral("PRESET"));
    return image;
}

QImage displayNameLabel()
{
    QImage image = imagetool::blankImage(QSize(73, 10));
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(kText);
    p.setFont(face(8, true));
    p.drawText(QRectF(0, 0, 73, 10), Qt::AlignCenter, QStringLiteral("DISPLAY NAME"));
    return image;
}

// The mode switch: two halves, the lit half names the mode in use. Checked
// means hosted. A pressed switch is drawn a shade darker.
QImage modeSwitch(bool hosted, bool pressed)
{
    QImage image = imagetool::blankImage(QSize(215, 53));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QRectF body(1, 1, 213, 51);
    p.setPen(QPen(kBlue, 2));
    p.setBrush(kPanel);
    p.drawRoundedRect(body, 6, 6);

    const QRectF left(5, 5, 101, 43);
    const QRectF right(109, 5, 101, 43);
    const QRectF lit = hosted ? left : right;
    QColor litColour = kBlue;
    if (pressed)
        litColour = litColour.darker(140);
    p.setPen(Qt::NoPen);
    p.setBrush(litColour);
    p.drawRoundedRect(lit, 4, 4);
    p.setBrush(kDark);
    p.drawRoundedRect(hosted ? right : left, 4, 4);

    p.setFont(face(13, true));
    p.setPen(hosted ? kText : kDimText);
    p.drawText(left, Qt::AlignCenter, QStringLiteral("HOSTED"));
    p.setPen(hosted ? kDimText : kText);
    p.setFont(face(11, true));
    p.drawText(right, Qt::AlignCenter, QStringLiteral("STANDALONE"));
    return image;
}

// Names every image on stdout as it is written.
void drawImages(ImageFolder &folder)
{
    const auto save = [&folder](const QImage &image, const QString &name) {
        if (folder.save(image, name))
            QTextStream(stdout) << "wrote " << folder.filePath(name) << '\n';
    };
    save(logo(), QStringLiteral("mainWindow_logo.png"));
    save(presetLabel(), QStringLiteral("mainWindow_preset_label.png"));
    save(displayNameLabel(), QStringLiteral("mainWindow_displayname_label.png"));
    save(modeSwitch(false, false), QStringLiteral("mainWindow_editormode_unchecked.png"));
    save(modeSwitch(false, true), QStringLiteral("mainWindow_editormode_uncheckedPressed.png"));
    save(modeSwitch(true, false), QStringLiteral("mainWindow_editormode_checked.png"));
    save(modeSwitch(true, true), QStringLiteral("mainWindow_editormode_checkedPressed.png"));
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return imagetool::runImageTool(argc, argv, "mainwindowart", drawImages);
}
