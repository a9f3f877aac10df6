/*
 * Lays out the dock's strip pane and main pane inside this widget, side by side or stacked as
 * fixed at construction, and reserves the bottom of the main pane's place for the paper list's
 * note. PlacePanes moves each pane into this widget when needed, sizes the strip from the dock's
 * strip width or height, and gives the main pane the rest; it runs on every resize.
 */
#include "panes/CBinderView.h"

#include "panes/CBinderCtrl.h"
#include "panes/CMyDockBar.h"

#include <QLabel>

#include <algorithm>

CBinderView::CBinderView(CMyDockBar *dock, bool sideBySide)
    : m_dock(dock)
    , m_bSideBySide(sideBySide)
{
}

void CBinderView::PlacePanes()
{
    QWidget *strip = m_dock->StripPane();
    QWidget *main = m_dock->MainPane();
    const int w = width(), h = height();
    if (strip) {
        // The parent is changed only when it differs, so a pane already here is not set again.
        if (strip->parentWidget() != this)
            strip->setParent(this);
        strip->setGeometry(m_bSideBySide ? QRect(0, 0, m_dock->GetStripWidth(), h)
                                         : QRect(0, 0, w, m_dock->GetStripHeight()));
        strip->show();
    }
    if (main) {
        if (main->parentWidget() != this)
            main->setParent(this);
        const int sw = m_dock->GetStripWidth(), sh = m_dock->GetStripHeight();
        // std::max keeps the size from going negative: width 100 beside a strip of 150 gives a
        // width of 0.
        QRect place = m_bSideBySide ? QRect(sw, 0, std::max(0, w - sw), h) : QRect(0, sh, w, std::max(0, h - sh));
        // The note's height is taken off the bottom of the main pane.
        place.setBottom(place.bottom() - PlaceNote(main, place));
        main->setGeometry(place);
        main->show();
    }
}

int CBinderView::PlaceNote(QWidget *main, const QRect &place)
{
    auto *list = qobject_cast<CBinderCtrl *>(main);
    // Only a CBinderCtrl has a note; any other main pane, or an empty note, takes no room.
    QLabel *note = list ? list->NonUtf8Note() : nullptr;
    if (!note || note->text().isEmpty())
        return 0;
    if (note->parentWidget() != this)
        note->setParent(this);
    // Never more than half the list's place: the rows keep the rest.
    const int height = std::min(note->heightForWidth(place.width()), place.height() / 2);
    // QRect's bottom is inclusive, so bottom + 1 - height ends the note on the place's last row: a
    // place from 0 to 199 and a height of 50 put the note at 150.
    note->setGeometry(place.left(), place.bottom() + 1 - height, place.width(), height);
    note->show();
    return height;
}

void CBinderView::resizeEvent(QResizeEvent *)
{
    PlacePanes();
}
