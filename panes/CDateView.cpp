/*
 * Keeps an adopted tree widget filling the view below an empty band of kTopBand pixels, both on
 * adoption and on every resize.
 */
#include "panes/CDateView.h"

namespace {

constexpr int kTopBand = 18;

} // namespace

void CDateView::SetTree(QWidget *tree)
{
    m_tree = tree;
    if (!tree)
        return;
    tree->setParent(this);
    // max(0, ...) keeps the height from going negative when the view is shorter than the band.
    tree->setGeometry(0, kTopBand, width(), std::max(0, height() - kTopBand));
    tree->show();
}

void CDateView::resizeEvent(QResizeEvent *)
{
    if (m_tree)
        m_tree->setGeometry(0, kTopBand, width(), std::max(0, height() - kTopBand));
}
