#include "panes/CIndexDlg.h"

#include "panes/CIndexBox.h"
#include "panes/CStripFrame.h"
#include "platform/gui/MessageBeep.h"
#include "store/CFileSet.h"

CIndexDlg::CIndexDlg(CStripFrame *frame, QWidget *parent)
    : QWidget(parent)
    , m_frame(frame)
    , m_paperList(new CIndexBox(frame, this))
{
    setObjectName(QStringLiteral("194"));
    Park();
    connect(m_paperList, &CIndexBox::chosen, this, &CIndexDlg::OnChosen);
    connect(m_paperList, &CIndexBox::cancelled, this, [this] {
        Park();
        m_frame->FocusPaperView();
    });
    connect(m_paperList, &CIndexBox::closedUp, this, &CIndexDlg::closedUp);
}

void CIndexDlg::Park()
{
    setGeometry(-10, -10, 0, 0);
}

void CIndexDlg::ShowPaperList(bool bBelow, const QRect &anchor)
{
    CFileSet &files = m_frame->StripFileSet();
    if (files.IsFolderMissing()) {
        MessageBeep();
        return;
    }
    m_paperList->Fill(CIndexBox::PaperTitles(files), files.GetCurSel());
    const QPoint at = bBelow ? anchor.topLeft() + QPoint(0, anchor.height()) : anchor.topLeft();
    setGeometry(QRect(at, QSize(anchor.width(), 0)));
    m_bBelow = bBelow;
    if (m_paperList->RowCount() == 0)
        return;
    const QWidget *strip = parentWidget();
    const QRect keep = bBelow ? QRect(strip->mapToGlobal(QPoint(0, 0)), strip->size()) : QRect();
    m_paperList->DropDown(strip->mapToGlobal(at), anchor.width(), keep);
}

void CIndexDlg::OnChosen(int row)
{
    CFileSet &files = m_frame->StripFileSet();
    if (row >= 0 && row != files.GetCurSel()) {
        if (files.IsFolderEntry(row))
            m_frame->OpenPath(files.GetPaperPath(row));
        else
            m_frame->OpenPaper(row);
    }
    Park();
    m_frame->FocusPaperView();
}
