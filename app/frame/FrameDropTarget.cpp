/*
 * Makes the main window take drops of local files and hands their paths to the paper commands;
 * being parented to the window, the filter goes when the window goes, and it reacts only to
 * drag-enter and drop, accepting either when at least one URL is a local file.
 */
#include "app/frame/FrameDropTarget.h"

#include "app/papers/PaperCommands.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

FrameDropTarget::FrameDropTarget(QWidget *window, PaperCommands &commands)
    : QObject(window)
    , m_commands(commands)
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

bool FrameDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::DragEnter && event->type() != QEvent::Drop)
        return QObject::eventFilter(watched, event);
    auto *drop = static_cast<QDropEvent *>(event);
    QStringList paths;
    for (const QUrl &url : drop->mimeData()->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    // A drag with no local file stays unaccepted, so the window refuses it.
    if (paths.isEmpty())
        return false;
    drop->acceptProposedAction();
    // Drag-enter only accepts; the paths go to OnDropFiles on the drop alone.
    if (event->type() == QEvent::Drop)
        m_commands.OnDropFiles(paths);
    return true;
}
