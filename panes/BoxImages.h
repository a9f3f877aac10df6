#pragma once

#include "common/WinTypes.h"

#include <QPixmap>

class QPainter;

// The small pictures of the box panes, drawn here rather than loaded: the
// 16 x 16 images of the box tabs' image list, the link-list logo, the
// arrival mark, the sort tabs of the list dock and the drag cursors.
namespace BoxImages {

// Images of the box tabs, by their place in the list.
enum Tab {
    TrayOpen = 0,       // the current ordinary box
    TrayOpenOutline = 1,
    TrashOpen = 2,      // the current trash box
    FolderOpen = 3,     // an open folder; the current temporary box
    BoxClosed = 4,      // an ordinary box
    BoxClosedOutline = 5,
    Trash = 6,          // the trash box
    Folder = 7,         // a folder; a temporary box
    FolderUp = 8,       // the up button
    FolderUpPressed = 9,
    Elbow = 11,         // the dotted connector of the ancestor rows
    CaptureMark = 12,   // the box the capture station saves into
};
QPixmap TabImage(int image);
// The box body drawn over with colour at half strength, as a box of that
// tab colour shows.
QPixmap Tinted(int image, COLORREF colour);
// The picture of a box of type (0 box, 1 trash box, 2 temporary) with its
// tab colour, as the box dialogs show it, size x size.
QPixmap OfType(int type, COLORREF colour, int size);
// The link-list logo, 42 x 22: normal or active.
QPixmap Logo(bool active);
// The mark on a tab that just received papers, 22 x 22.
QPixmap ArrivalMark();
// A sort tab of the list dock, 64 x 16, without its name: the dock writes
// the names over the tabs, each in the part of its tab left in sight.
QPixmap SortTab(bool active);
// The drag cursor: no effect, copy or move, for one paper or several.
QPixmap DragCursor(Qt::DropAction action, bool several);

} // namespace BoxImages
