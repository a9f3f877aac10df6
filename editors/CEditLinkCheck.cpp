/*
 * Holds CEditLinkCheckCtrl in a tinted, bordered box that the event filter keeps at the top right
 * of its parent whenever the parent is resized. When the control emits linkSwitched, OnSwitched
 * stores the option in the frame, has the editor rescan its links and repaints the editor's
 * viewport.
 */
#include "editors/CEditLinkCheck.h"

#include "editors/CEditEx.h"
#include "editors/CEditFrame.h"
#include "editors/CEditLinkCheckCtrl.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace {

const QPoint kControlAt(3, 2);
const QSize kControlSize(200, 17);
// The border's pixels around the list: left and top before it, and right and
// bottom after it.
const QSize kBorder(6, 4);
constexpr int kBottomBorder = 1;

} // namespace

CEditLinkCheck::CEditLinkCheck(CEditFrame *frame, CEditEx *editor, QWidget *parent)
    : QWidget(parent)
    , m_frame(frame)
    , m_editor(editor)
    , m_control(new CEditLinkCheckCtrl(this))
{
    m_control->setGeometry(QRect(kControlAt, ControlSize()));
    m_control->SetChecked(frame->IsEditLink());
    connect(m_control, &CEditLinkCheckCtrl::linkSwitched, this, &CEditLinkCheck::OnSwitched);
    if (parent)
        parent->installEventFilter(this);
}

QSize CEditLinkCheck::ControlSize() const
{
    const int frame = 2 * m_control->frameWidth();
    // Each dimension is the larger of the fixed size and what the item needs plus the frame on
    // both sides. For example, an item 230 wide with a 1-pixel frame gives 232x17, and then
    // sizeHint is 238x21.
    return kControlSize.expandedTo(QSize(m_control->sizeHintForColumn(0) + frame, m_control->sizeHintForRow(0) + frame));
}

QSize CEditLinkCheck::sizeHint() const
{
    return ControlSize() + kBorder;
}

QSize CEditLinkCheck::minimumSizeHint() const
{
    // With the base size this is 2 + 17 + 1 = 20 pixels high, one less than sizeHint.
    return QSize(sizeHint().width(), kControlAt.y() + ControlSize().height() + kBottomBorder);
}

void CEditLinkCheck::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_control->setGeometry(QRect(kControlAt, ControlSize()));
}

bool CEditLinkCheck::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize) {
        const QWidget *holder = parentWidget();
        const QSize size = sizeHint();
        // The bar is placed only when its parent is resized: x is the parent's width minus the
        // bar's width, and its height is cut to the parent's. raise keeps it above its siblings.
        setGeometry(holder->width() - size.width(), 0, size.width(), std::min(size.height(), holder->height()));
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void CEditLinkCheck::OnSwitched(bool on)
{
    m_frame->SetEditLink(on);
    // The scan starts again over the text as it is now; switched off, the
    // links go.
    m_editor->RescanLinks();
    // repaint draws at once instead of queueing an update; this is skipped for the new paper.
    if (!m_frame->IsNewPaper())
        m_editor->viewport()->repaint();
}

void CEditLinkCheck::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(229, 228, 241));
    p.setPen(palette().color(QPalette::Button));
    // Shrinking the rectangle by one pixel keeps the right and bottom border lines inside the
    // widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
