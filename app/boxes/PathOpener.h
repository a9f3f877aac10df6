#pragma once

#include "app/frame/FrameContext.h"
#include "common/WinTypes.h"

#include <QString>

class BoxHost;

// The one road from a file or folder path to the screen: the box that
// holds the path is chosen (its own folder, the current box's sub-box, or
// the box with the longest folder holding it, by whole components), a
// folder no box holds becomes a new box with the format kept for new boxes,
// and the paper opens.
class PathOpener
{
public:
    PathOpener(const FrameContext &frame, BoxHost &host);

    // TRUE when the paper or folder is shown, or the opening waits for the
    // browser; FALSE when nothing could be opened. With bAsNewBox a folder
    // always becomes a new box.
    BOOL OpenPath(const QString &path, BOOL bAsNewBox);
    // Whether a box already holds path (its folder or one below it).
    bool HasBoxFor(const QString &path) const;

private:
    // A folder no box holds becomes a box; its index.
    int AddAsNewBox(const QString &folder, const QString &name, bool sound);
    // A path that is not there: FALSE after the message, which says why
    // (FileFailure::NotFound).
    BOOL Missing(const QString &path);
    // The box that takes the typing when the path named none: the first
    // whose folder is there, else the first, which then says why nothing
    // can be typed.
    int FirstBoxWithFolder() const;
    void Tell(const QString &text) const;

    FrameContext m_frame;
    BoxHost &m_host;
};
