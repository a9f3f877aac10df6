#pragma once

#include "dadided/CListMenu.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QStringList>

class CDropDlg;
class QMimeData;

// What the drop window does with a drag over it: it takes files, text and
// HTML, moves the highlight and scrolls with the pointer, opens the box's
// sub-boxes beside the row, and on the drop tells the station the box,
// writes the data into the drop blocks and announces them.
class CDropTarget
{
public:
    // A scroll step waits this long after the last one.
    static constexpr int kScrollPauseMs = 300;
    static constexpr int kThrottleMs = 100;

    explicit CDropTarget(CDropDlg &owner);

    // Whether the data holds anything the station takes.
    static bool Offers(const QMimeData &mime);
    // The dropped local files, as the drop names them.
    static QStringList LocalFiles(const QMimeData &mime);

    bool OnDragEnter(const QMimeData &mime, const QPoint &point);
    // Whether the data may be dropped here now.
    bool OnDragOver(const QPoint &point);
    void OnDragLeave();
    bool OnDrop(const QMimeData &mime);

    bool IsEntered() const { return m_bEntered; }
    bool Accepts() const { return m_bAccept; }
    CListMenu &DragList() { return m_dragList; }

    // Hands dropped data to the station for box (the drop window's and the
    // list menu's drops): false when nothing was handed over.
    static bool HandOver(const QMimeData &mime, int box, const QPoint &menuAt);

private:
    void OpenSubBoxes(const QPoint &point);

    CDropDlg &m_owner;
    bool m_bEntered = false;
    bool m_bAccept = false;
    bool m_bRedrawn = false;
    bool m_bPopup;
    CListMenu m_dragList;
    QElapsedTimer m_lastOver;
    QElapsedTimer m_lastScroll;
};
