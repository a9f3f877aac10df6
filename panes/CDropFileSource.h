#pragma once

#include <QObject>

#include <functional>

class CDropFile;
class QMimeData;
class QWidget;

// Drags a path list out as files, to the file manager, another program or
// another pane. The drag carries text/uri-list and the drop block; the
// cursor tells one paper from several and a move from a copy.
class CDropFileSource
{
public:
    // Several papers are dragged.
    int bMultiple = 0;

    // Runs the drag from source; the action the target took (IgnoreAction
    // when it took none, or nothing could be dragged).
    Qt::DropAction DragFiles(const CDropFile &list, Qt::DropActions allowed, QWidget *source);

    // Whether a drag of this program is running.
    static bool IsDragging() { return s_dragging > 0; }
    // Runs work once the drop being handled has returned and no drag of
    // this program runs any more: a message or a long move shown from a
    // drop would hold up the drag's source.
    static void AfterDrop(QObject *context, std::function<void()> work);

    // A test's stand-in for the window system's drag: while the drag runs it
    // drops the data where the test wants and answers the action the target
    // took. One at a time; an empty one gives the window system back.
    using DropScript = std::function<Qt::DropAction(const QMimeData &data, Qt::DropActions allowed)>;
    static void SetDropScript(DropScript script);

private:
    static int s_dragging;
};
