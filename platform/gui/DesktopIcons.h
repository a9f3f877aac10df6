#pragma once

#include <QIcon>

class QFileInfo;

// File and folder icons as the desktop shows them. A session whose desktop
// names no icon theme of its own (Qt then takes the freedesktop fallback
// theme, which holds programs' icons and no file types) gets the program's
// own drawings at once: asking the style there first reads the fallback
// theme's whole index, milliseconds on the way to the first paint, only to
// find nothing. Each call draws anew: callers keep what they show.
class DesktopIcons
{
public:
    // True when the desktop names an icon theme of its own.
    static bool HasIconTheme();
    // A plain file and a folder, closed or open: the style's with a desktop
    // theme, else drawn.
    static QIcon File();
    static QIcon Folder(bool open);
    // The icon of an entry on disk.
    static QIcon Of(const QFileInfo &entry);
};
