/*
 * A zero-size widget in the address strip that hosts two drop-down lists, the paper popup and a
 * colour combo box. It is moved to the anchor point before a list drops, so the list appears
 * there, and Park moves it out of sight once a list is done. Showing either list first hides the
 * other one. Every choice or cancel ends with Park and focus back on the paper view.
 */
#include "panes/CIndexDlg.h"

#include "panes/CColorComboBox.h"
#include "panes/CIndexBox.h"
#include "panes/CStripFrame.h"
#include "platform/gui/MessageBeep.h"
#include "store/CFileSet.h"

namespace {

constexpr int kColorListWidth = 100;

} // namespace

CIndexDlg::CIndexDlg(CStripFrame *frame, QWidget *parent)
    : QWidget(parent)
    , m_frame(frame)
    , m_paperList(new CIndexBox(frame, this))
    , m_colorList(new CColorComboBox(this))
{
    setObjectName(QStringLiteral("194"));
    // Only the dropped-down part is ever seen, a plain list below the
    // place the dialog is moved to.
    m_colorList->setObjectName(QStringLiteral("1078"));
    // A popup style of 0 makes the combo drop a plain list below itself rather than a menu over
    // it.
    m_colorList->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    m_colorList->hide();
    connect(m_colorList, &QComboBox::activated, this, &CIndexDlg::OnColorChosen);
    connect(m_colorList, &CColorComboBox::closedUp, this, [this] {
        Park();
        m_frame->FocusPaperView();
    });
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
    // Out of sight, with no size.
    setGeometry(-10, -10, 0, 0);
}

void CIndexDlg::ShowPaperList(bool bBelow, const QRect &anchor)
{
    CFileSet &files = m_frame->StripFileSet();
    if (files.IsFolderMissing()) {
        MessageBeep();
        return;
    }
    m_colorList->hidePopup();
    m_paperList->Fill(CIndexBox::PaperTitles(files), files.GetCurSel());
    // With bBelow, the point moves down by the anchor's height, to the anchor's bottom-left
    // corner.
    const QPoint at = bBelow ? anchor.topLeft() + QPoint(0, anchor.height()) : anchor.topLeft();
    setGeometry(QRect(at, QSize(anchor.width(), 0)));
    m_bBelow = bBelow;
    // An empty box leaves the widget moved but drops nothing.
    if (m_paperList->RowCount() == 0)
        return;
    const QWidget *strip = parentWidget();
    // Only below the anchor does a click anywhere on the strip just close the list; otherwise keep
    // is empty.
    const QRect keep = bBelow ? QRect(strip->mapToGlobal(QPoint(0, 0)), strip->size()) : QRect();
    m_paperList->DropDown(strip->mapToGlobal(at), anchor.width(), keep);
}

void CIndexDlg::OnChosen(int row)
{
    CFileSet &files = m_frame->StripFileSet();
    // -1 (Enter with no selection) and the paper already open change nothing; folder entries are
    // opened by path.
    if (row >= 0 && row != files.GetCurSel()) {
        if (files.IsFolderEntry(row))
            m_frame->OpenPath(files.GetPaperPath(row));
        else
            m_frame->OpenPaper(row);
    }
    Park();
    m_frame->FocusPaperView();
}

void CIndexDlg::ShowColorList(bool bBackground)
{
    m_paperList->hide();
    m_colorList->Fill(bBackground ? 1 : 0);
    m_colorList->setCurrentIndex(-1);
    const QPoint button = m_frame->ColorListPoint(bBackground);
    // With no button point, nothing is shown.
    if (button.isNull())
        return;
    setGeometry(QRect(parentWidget()->mapFromGlobal(button), QSize(kColorListWidth, 0)));
    const int h = m_colorList->sizeHint().height();
    // The combo sits just above the widget's top, so its list drops down from the button point.
    m_colorList->setGeometry(0, -h, kColorListWidth, h);
    m_colorList->setFocus();
    m_colorList->showPopup();
}

void CIndexDlg::OnColorChosen(int entry)
{
    COLORREF colour = 0;
    QString text;
    // No colour (the colour dialog cancelled) leaves the text empty.
    m_colorList->GetItemColor(entry, &colour, text);
    emit colorChosen(text);
    Park();
    m_frame->FocusPaperView();
}
