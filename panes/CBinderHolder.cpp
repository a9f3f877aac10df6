/*
 * Keeps both layouts built at once and switches between them by hiding one splitter and showing
 * the other, so PaperView and DateView answer from whichever splitter is visible. RecalcLayout
 * picks the splitter, the date view's visibility and the split, then has that paper view place its
 * panes. Both splitters always take the holder's full rectangle.
 */
#include "panes/CBinderHolder.h"

#include "panes/CBinderView.h"
#include "panes/CDateView.h"
#include "panes/CMyDockBar.h"

#include <QSplitter>

CBinderHolder::CBinderHolder(CMyDockBar *dock)
    : m_dock(dock)
    , m_stacked(new QSplitter(Qt::Vertical, this))
    , m_sideBySide(new QSplitter(Qt::Horizontal, this))
    , m_stackedDate(new CDateView)
    , m_stackedPaper(new CBinderView(dock, false))
    , m_sideDate(new CDateView)
    , m_sidePaper(new CBinderView(dock, true))
{
    m_stacked->addWidget(m_stackedDate);
    m_stacked->addWidget(m_stackedPaper);
    m_sideBySide->addWidget(m_sideDate);
    m_sideBySide->addWidget(m_sidePaper);
    for (QSplitter *splitter : {m_stacked, m_sideBySide})
        splitter->setChildrenCollapsible(true);
    // The stacked layout shows first.
    m_sideBySide->hide();
}

bool CBinderHolder::IsSideBySideShown() const
{
    // isVisibleTo answers relative to the holder, so the answer holds while the holder itself is
    // hidden.
    return m_sideBySide->isVisibleTo(this);
}

CBinderView *CBinderHolder::PaperView() const
{
    return IsSideBySideShown() ? m_sidePaper : m_stackedPaper;
}

CDateView *CBinderHolder::DateView() const
{
    return IsSideBySideShown() ? m_sideDate : m_stackedDate;
}

void CBinderHolder::RecalcLayout(bool sideBySide, bool dateView)
{
    QSplitter *shown = sideBySide ? m_sideBySide : m_stacked;
    QSplitter *hidden = sideBySide ? m_stacked : m_sideBySide;
    hidden->hide();
    // Disabled as well as hidden, so the splitter's widgets take no input.
    hidden->setEnabled(false);
    shown->setEnabled(true);
    shown->setGeometry(rect());
    shown->show();
    CDateView *date = sideBySide ? m_sideDate : m_stackedDate;
    CBinderView *paper = sideBySide ? m_sidePaper : m_stackedPaper;
    date->setVisible(dateView);
    paper->show();
    // Half and half with the date view; the paper view alone without it.
    const int length = sideBySide ? width() : height();
    // max(1, ...) keeps each pane at least 1 px; a length of 301 splits into 150 and 151.
    shown->setSizes(dateView ? QList<int>{std::max(1, length / 2), std::max(1, length - length / 2)}
                             : QList<int>{0, length});
    paper->PlacePanes();
}

QSize CBinderHolder::sizeHint() const
{
    return QSize(m_dock->DockWidth(), m_dock->DockHeight());
}

QSize CBinderHolder::minimumSizeHint() const
{
    return QSize(CMyDockBar::kMinWidth, CMyDockBar::kMinHeight);
}

void CBinderHolder::resizeEvent(QResizeEvent *)
{
    for (QSplitter *splitter : {m_stacked, m_sideBySide})
        splitter->setGeometry(rect());
}
