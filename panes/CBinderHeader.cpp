/*
 * Measures each heading from the model's display text and the header's own font metrics through
 * the style, so the size follows the face it is drawn in; with no model a heading has no size.
 */
#include "panes/CBinderHeader.h"

#include <QStyleOptionHeader>

CBinderHeader::CBinderHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
}

QSize CBinderHeader::sectionSizeFromContents(int logicalIndex) const
{
    if (!model())
        return {};
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.section = logicalIndex;
    option.fontMetrics = fontMetrics();
    option.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
}
