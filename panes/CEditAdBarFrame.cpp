#include "panes/CEditAdBarFrame.h"

#include "panes/CEditAdBar.h"
#include "panes/CEditAdBarCtrl.h"
#include "platform/gui/ColorRef.h"

#include <QPainter>

namespace {

constexpr COLORREF kBackground = 0xF1E4E5;
constexpr int kTop = 4;
constexpr int kHeight = 13;

int itemWidth(const CEditAdBarCtrl *item)
{
    return qBound(0, item->TextWidth(), CEditAdBarFrame::kMaxItemWidth);
}

} // namespace

CEditAdBarFrame::CEditAdBarFrame(int id, CEditAdBar *bar)
    : QWidget(bar)
    , m_nId(id)
{
    setObjectName(QString::number(id));
    if (id == kLeft) {
        for (const int item : {CEditAdBarCtrl::kField0, CEditAdBarCtrl::kHeadline, CEditAdBarCtrl::kField2})
            m_items.append(new CEditAdBarCtrl(item, QString(), bar, this));
    } else {
        m_items.append(new CEditAdBarCtrl(CEditAdBarCtrl::kField3, QString(), bar, this));
        m_items.append(new CEditAdBarCtrl(CEditAdBarCtrl::kPrevious, QStringLiteral(" < "), bar, this));
        m_items.append(new CEditAdBarCtrl(CEditAdBarCtrl::kNext, QStringLiteral(" > "), bar, this));
        m_items.append(new CEditAdBarCtrl(CEditAdBarCtrl::kClose, QStringLiteral("×"), bar, this));
    }
    m_nContentWidth = 0;
    for (const CEditAdBarCtrl *item : m_items)
        m_nContentWidth += item->TextWidth();
}

CEditAdBarCtrl *CEditAdBarFrame::Item(int id) const
{
    for (CEditAdBarCtrl *item : m_items) {
        if (item->Id() == id)
            return item;
    }
    return nullptr;
}

void CEditAdBarFrame::LayoutItems(int)
{
    // Items made before their strip has all of them are placed later.
    if (m_items.size() < (m_nId == kLeft ? 3 : 4))
        return;
    if (m_nId == kLeft)
        LayoutLeft();
    else
        LayoutRight();
}

void CEditAdBarFrame::LayoutLeft()
{
    int x = 3;
    for (CEditAdBarCtrl *item : m_items) {
        item->setGeometry(x, kTop, itemWidth(item), kHeight);
        x += itemWidth(item);
    }
    m_nContentWidth = x;
}

void CEditAdBarFrame::LayoutRight()
{
    // Gaps: the fourth field from x 3, " < " 9 after it, " > " 2 after
    // that and "×" 8 after that; an empty item restarts the run at 0.
    static constexpr int kGaps[] = {3, 9, 2, 8};
    int running = 0;
    for (int i = 0; i < m_items.size(); ++i) {
        CEditAdBarCtrl *item = m_items.at(i);
        const int width = itemWidth(item);
        if (width == 0) {
            item->setGeometry(0, kTop, 0, kHeight);
            running = 0;
            continue;
        }
        const int x = (i == 1 && running == 0) ? 3 : running + kGaps[i];
        item->setGeometry(x, kTop, width, kHeight);
        running = x + width;
    }
    m_nContentWidth = running;
}

void CEditAdBarFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ColorRefToQColor(kBackground));
}
