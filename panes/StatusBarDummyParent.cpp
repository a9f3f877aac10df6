/*
 * Holds the status bar as its child, first placed at 100 by 20 pixels, and paints whatever the bar
 * leaves uncovered in a fixed grey.
 */
#include "panes/StatusBarDummyParent.h"

#include "panes/StatusBar.h"

#include <QPaintEvent>
#include <QPainter>

StatusBarDummyParent::StatusBarDummyParent(CFileSet *fileSet, QWidget *parent)
    : QWidget(parent)
    , m_bar(new StatusBar(fileSet, this))
{
    m_bar->setGeometry(0, 0, 100, 20);
    m_bar->show();
}

void StatusBarDummyParent::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    p.fillRect(e->rect(), QColor(0xC8, 0xC8, 0xC8));
}
