#include "panes/CBinderView.h"

#include "panes/CMyDockBar.h"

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
        main->setGeometry(m_bSideBySide ? QRect(sw, 0, std::max(0, w - sw), h) : QRect(0, sh, w, std::max(0, h - sh)));
        main->show();
    }
}

void CBinderView::resizeEvent(QResizeEvent *)
{
    PlacePanes();
}
