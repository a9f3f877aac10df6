/*
 * Runs file drags out of the program and counts them in s_dragging, so that deferred work can wait
 * until none is running. A drop script, when one is set, takes the place of the window system's
 * drag loop.
 */
#include "panes/CDropFileSource.h"

#include "panes/BoxImages.h"
#include "panes/CDropFile.h"

#include <QDrag>
#include <QTimer>
#include <QWidget>

int CDropFileSource::s_dragging = 0;

namespace {

CDropFileSource::DropScript s_script;

} // namespace

void CDropFileSource::SetDropScript(DropScript script)
{
    s_script = std::move(script);
}

Qt::DropAction CDropFileSource::DragFiles(const CDropFile &list, Qt::DropActions allowed, QWidget *source)
{
    if (list.GetCount() == 0)
        return Qt::IgnoreAction;
    auto *drag = new QDrag(source);
    drag->setMimeData(list.MakeMimeData());
    // bMultiple chooses the one-or-several cursor set for all three actions.
    const bool several = bMultiple != 0;
    for (const Qt::DropAction action : {Qt::IgnoreAction, Qt::CopyAction, Qt::MoveAction})
        drag->setDragCursor(BoxImages::DragCursor(action, several), action);
    ++s_dragging;
    // The count covers the whole blocking exec or script, so IsDragging is true for any drop
    // handled while the drag runs.
    const Qt::DropAction taken = s_script ? s_script(*drag->mimeData(), allowed) : drag->exec(allowed, Qt::MoveAction);
    --s_dragging;
    if (s_script)
        drag->deleteLater();
    return taken;
}

void CDropFileSource::AfterDrop(QObject *context, std::function<void()> work)
{
    // The zero-delay shot lets the current drop handler return first. While a drag still runs, the
    // check repeats every 20 ms. Because the timers are bound to context, the work is dropped if
    // context is destroyed first.
    QTimer::singleShot(0, context, [context, work = std::move(work)]() mutable {
        if (IsDragging()) {
            QTimer::singleShot(20, context,
                               [context, work = std::move(work)]() mutable { AfterDrop(context, std::move(work)); });
            return;
        }
        work();
    });
}
