// Draws the 33 images of the setlist window: for every row an "on" badge
// (accent disc, white rim, white number) and an "off" badge (dark disc in an
// accent ring, grey number), and the combo box's up/down arrow pair.
#include "core/SystemNames.h"
#include "tools/imagetool/ImageTool.h"

namespace {

using imagetool::ImageFolder;

// Rows 3 and 10 are one pixel shorter; the window's style sheet shows the
// badges unscaled, so the sizes are kept as the window expects them.
QSize badgeSize(int row, bool on)
{
    const int width = on ? 18 : 19;
    const int height = (row == 3 || row == 10) ? 18 : 19;
    return {width, height};
}

// The disc stays a pixel inside the image; the white rim of a lit badge is
// thinner than the accent ring. Two digits need a smaller face to stay
// inside the disc.
QImage badge(int row, bool on)
{
    return imagetool::badge(badgeSize(row, on), QString::number(row), on, row < 10 ? 11 : 9,
                            {1.0, 1.0, 1.5});
}

void drawImages(ImageFolder &folder)
{
    for (int row = 1; row <= trevasko::kSetlistSlotCount; ++row) {
        folder.save(badge(row, true), QStringLiteral("setlistWindow_enable%1_on.png").arg(row));
        folder.save(badge(row, false), QStringLiteral("setlistWindow_enable%1_off.png").arg(row));
    }
    folder.save(imagetool::menuArrows(), QStringLiteral("setlist_combobox_menu_arrows.png"));
}

} // namespace

int main(int argc, char *argv[])
{
    return imagetool::runImageTool(argc, argv, "setlistimages", drawImages);
}
