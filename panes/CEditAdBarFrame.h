#pragma once

#include <QList>
#include <QWidget>

class CEditAdBar;
class CEditAdBarCtrl;

// One of the ticker's two strips: the left one (id 1) holds the entry's
// first three fields (items 11, 12, 13), the right one (id 2) its fourth
// field and the buttons (items 21 to 24). The strip places its items.
class CEditAdBarFrame : public QWidget
{
    Q_OBJECT

public:
    enum : int { kLeft = 1, kRight = 2 };
    static constexpr int kMaxItemWidth = 1200;

    CEditAdBarFrame(int id, CEditAdBar *bar);

    int Id() const { return m_nId; }
    int ContentWidth() const { return m_nContentWidth; }
    CEditAdBarCtrl *Item(int id) const;

    // Places the strip's items after a change of item id (or the strip's
    // own id) and keeps the width they take.
    void LayoutItems(int id);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void LayoutLeft();
    void LayoutRight();

    const int m_nId;
    QList<CEditAdBarCtrl *> m_items;
    int m_nContentWidth = 0;
};
