// What the image-drawing tools share: their command line and output folder,
// the transparent canvas, the bold face and colours of the badges and
// switches, and the images that more than one window shows.
#pragma once

#include <QColor>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <initializer_list>

namespace imagetool {

// Everything lit is drawn in the accent.
inline const QColor accent(0, 174, 239);
// Unlit badges and switches: a dark fill with light grey text.
inline const QColor darkDisc(40, 40, 41);
inline const QColor lightGrey(200, 200, 200);

// The folder a tool writes its PNG files into. A file that cannot be
// written is reported on stderr, and the files after it are still written.
// Drawn at a scale above 1 (for screens of that many pixels per point), a
// file is named as Qt looks it up for them: "name@2x.png" for "name.png".
class ImageFolder
{
public:
    explicit ImageFolder(const QDir &dir, int scale = 1);

    // Returns whether the file was written.
    bool save(const QImage &image, const QString &name);
    QString filePath(const QString &name) const;
    bool allWritten() const;

private:
    QDir m_dir;
    int m_scale;
    bool m_allWritten = true;
};

// The whole run of a tool called as `<toolName> <output folder>`: makes the
// folder, lets draw() save the images into it once for each scale (by
// default 1 and 2: every image also at twice its pixels, for a screen
// scaled by 2) and gives the exit status: 2 for a wrong call, 1 when the
// folder or an image could not be written.
int runImageTool(int argc,
                 char *argv[],
                 const char *toolName,
                 const std::function<void(ImageFolder &)> &draw,
                 std::initializer_list<int> scales = {1, 2});

// An image of the given size in points, transparent everywhere: at the
// scale drawn now, that many times the pixels, which a painter on it
// addresses in points all the same.
QImage blankImage(QSize size);

// The bold sans face of the badges and captions.
QFont boldSans(int pixelSize);

// How far a badge's disc stays inside its image and the widths of its rim,
// lit and unlit.
struct BadgeRims
{
    qreal inset;
    qreal lit;
    qreal unlit;
};

// A round badge filling the image: the accent in a white rim with white
// text when lit, dark in an accent rim with grey text when unlit.
QImage badge(QSize size, const QString &text, bool lit, int fontPixels, const BadgeRims &rims);

// The up and down arrows of the menus, one above the other (6 x 12).
QImage menuArrows();

} // namespace imagetool
