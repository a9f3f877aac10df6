#pragma once

#include "panes/CDropRoadHost.h"
#include "platform/FileOps.h"

#include <QObject>
#include <QString>
#include <QStringList>

class CDropFile;
class QDropEvent;
class QMimeData;

// The one road of papers dropped on a box tab, an ancestor row, a
// sub-folder row of the paper list or a box menu item: the paths are
// collected, the store moves them (or, with copy, duplicates them) into the
// target folder through the file operations, and only the entries that
// really went take their records along: labels, recent entries and tags
// (not for a copy, whose source keeps them) and date entries. The tab
// flashes and the drop sound plays when everything went; the frame reads
// its folder again when papers left it or arrived in it. What the user must
// read is shown once the drop is over.
class CDropRoad
{
public:
    struct Target
    {
        QString folder;       // where the papers go
        int box = -1;         // the box that folder belongs to
        // The records name the box (its own folder) rather than the folder.
        bool recordBox = false;
        // Papers whose folder is dropped from outside are given to the
        // sub-folder history, as the paper list and the box menu do.
        bool subDirHistory = false;
    };

    // context: the pane the drop happened on; the message waits with it.
    CDropRoad(CDropRoadHost &host, QObject *context) : m_host(host), m_context(context) {}

    // The paths of a drag: the open paper from the address strip, the
    // papers the paper list drags, else the files the data carries.
    void Collect(CDropFile &list, const QMimeData *data, CDropRoadHost::DragOrigin origin);

    // Moves or copies list into target; the action for the drag's source:
    // IgnoreAction unless every entry went, so that no source removes what
    // is still its only copy.
    Qt::DropAction Drop(const CDropFile &list, const Target &target, bool copy);

    // The tab strip's road for the paper list's one open paper: the frame
    // moves it with its editor state.
    Qt::DropAction DropOpenPaper(int box, bool copy);

    // The message shown once the drop is over.
    void TellLater(const QString &text);

    // The effect a drag asks for: a copy while Ctrl is held, else a move.
    static Qt::DropAction EffectOf(const QDropEvent *event);
    // The effect of a drop: a right-button drag asks in a menu (move here,
    // copy here, or nothing: IgnoreAction); any other the effect it asks.
    static Qt::DropAction ChosenEffect(const QDropEvent *event, CDropRoadHost &host);
    // A drag of files is welcome here with its effect.
    static void Welcome(QDropEvent *event);
    // Tells the drag's source what became of its drop: nothing (the event
    // is ignored) or action.
    static void Report(QDropEvent *event, Qt::DropAction action);

private:
    // The date entry of a paper that went from result.source to
    // result.target in box: a move takes its entry along, a copy leaves the
    // source's and files one for the copy; the trash box files none.
    void CarryDateEntry(DateIndex &dates, const FileOps::Result &result, int box, bool copy);

    CDropRoadHost &m_host;
    QObject *m_context;
};
