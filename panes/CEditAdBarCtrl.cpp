#include "panes/CEditAdBarCtrl.h"

#include "common/WinTypes.h"
#include "panes/CEditAdBar.h"
#include "panes/CEditAdBarFrame.h"
#include "platform/gui/ColorRef.h"
#include "platform/gui/FontSubstitution.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr COLORREF kLink = 0xE46818;
constexpr COLORREF kLinkHover = 0xFF9933;
constexpr COLORREF kText = 0x72340C;
constexpr COLORREF kButton = 0x5C5C5C;
constexpr COLORREF kButtonFrame = 0xB3B3B3;
constexpr COLORREF kBackground = 0xF1E4E5;
const QString kSeparator = QStringLiteral(" - ");

} // namespace

CEditAdBarCtrl::CEditAdBarCtrl(int id, const QString &text, CEditAdBar *bar, CEditAdBarFrame *frame)
    : QLabel(frame)
    , m_nId(id)
    , m_bar(bar)
    , m_frame(frame)
{
    setObjectName(QString::number(id));
    QFont font(SubstituteFontFamily(QStringLiteral("ＭＳ Ｐゴシック")));
    font.setPixelSize(12);
    font.setBold(IsButton());
    setFont(font);
    setGeometry(0, 0, 0, 14);
    UpdateLook();
    if (!text.isEmpty())
        SetText(text);
}

void CEditAdBarCtrl::SetText(const QString &text)
{
    QString shown = text;
    if (!text.isEmpty() && m_nId == kField0)
        shown += kSeparator;
    if (!text.isEmpty() && m_nId == kField2)
        shown.prepend(kSeparator);
    m_nTextWidth = fontMetrics().horizontalAdvance(shown);
    setText(shown);
    m_frame->LayoutItems(m_nId);
    repaint();
}

void CEditAdBarCtrl::SetLink(const QString &link)
{
    m_strLink = link;
    setToolTip(link.size() > kTipLength ? link.left(kTipLength) + QStringLiteral("...") : link);
    if (m_nId != kHeadline || font().underline() == !link.isEmpty())
        return;
    QFont underlined = font();
    underlined.setUnderline(!link.isEmpty());
    setFont(underlined);
    UpdateLook();
    SetText(text());
}

void CEditAdBarCtrl::Click()
{
    switch (m_nId) {
    case kHeadline:
        if (!m_strLink.isEmpty())
            m_bar->OpenUrl(m_strLink);
        break;
    case kPrevious:
    case kNext:
        m_bar->ShowEntry(false, m_nId == kPrevious ? -1 : 1);
        return;
    case kClose:
        m_bar->CloseBar();
        return;
    default:
        break;
    }
    SetHover(false);
}

void CEditAdBarCtrl::paintEvent(QPaintEvent *event)
{
    if (IsButton()) {
        QPainter painter(this);
        if (m_bHover) {
            painter.setPen(ColorRefToQColor(kButtonFrame));
            const int left = m_nId == kClose ? 0 : 2;
            const int right = width() - (m_nId == kClose ? 2 : 4);
            painter.drawRect(QRect(QPoint(left, 0), QPoint(right - 1, height() - 4)));
        } else {
            painter.fillRect(rect(), ColorRefToQColor(kBackground));
        }
    }
    QLabel::paintEvent(event);
}

void CEditAdBarCtrl::enterEvent(QEnterEvent *)
{
    SetHover(true);
}

void CEditAdBarCtrl::leaveEvent(QEvent *)
{
    SetHover(false);
}

void CEditAdBarCtrl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Click();
}

void CEditAdBarCtrl::SetHover(bool hover)
{
    m_bHover = hover;
    UpdateLook();
    update();
}

void CEditAdBarCtrl::UpdateLook()
{
    const bool link = m_nId == kHeadline && !m_strLink.isEmpty();
    COLORREF colour = kText;
    if (link)
        colour = m_bHover ? kLinkHover : kLink;
    else if (IsButton())
        colour = m_bHover ? kLinkHover : kButton;
    QPalette look = palette();
    look.setColor(QPalette::WindowText, ColorRefToQColor(colour));
    setPalette(look);
    setCursor(link || IsButton() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}
