// The program's icon, drawn from its SVG at each size a desktop's icon theme
// holds (the hicolor sizes), as trevasko-advanced-editor-<size>.png.

#include "tools/imagetool/ImageTool.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

namespace {

// Stem of both the SVG read from the folder and the PNG names written.
const QString kName = QStringLiteral("trevasko-advanced-editor");
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

} // namespace

int main(int argc, char *argv[])
{
    // The {1} gives a single pass at scale 1, so names get no @Nx suffix and blankImage returns
    // exactly size by size pixels.
    return imagetool::runImageTool(argc, argv, "iconart", [](imagetool::ImageFolder &folder) {
        QSvgRenderer source(folder.filePath(kName + QStringLiteral(".svg")));
        if (!source.isValid()) {
            QTextStream(stderr) << "cannot read " << folder.filePath(kName + QStringLiteral(".svg"))
                                << "\n";
            // A null image cannot be saved, so this save fails and marks the folder, making
            // runImageTool return 1.
            folder.save(QImage(), QString());
            return;
        }
        for (const int size : kSizes) {
            QImage image = imagetool::blankImage(QSize(size, size));
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            // Scales the whole SVG into the square, 48 by 48 pixels for size 48.
            source.render(&painter, QRectF(0, 0, size, size));
            painter.end();
            folder.save(image, QStringLiteral("%1-%2.png").arg(kName).arg(size));
        }
    }, {1});
}
