#pragma once

#include <QHeaderView>

// The column headings of the paper list and of the link list. Qt measures a
// heading in the bold face of its font, room for a heading drawn bold when
// its column is selected; these headings are never drawn so, and the bold
// face would be one more font to load on the way to the first paint (the
// hidden link list is laid out before it too). They are measured in the
// face they are drawn in.
class CBinderHeader : public QHeaderView
{
public:
    explicit CBinderHeader(QWidget *parent = nullptr);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
};
