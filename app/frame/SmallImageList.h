#pragma once

#include <QIcon>

// The frame's small image list, 16 × 16 images by number: 13 no paper, 14
// and 15 the paper list's group row closed and open, 18 a schedule box's
// day that has no paper yet. Other numbers have no image. Each image is
// made when it is first asked for: the style's icon look-up has no place on
// the way to the first paint.
class SmallImageList
{
public:
    enum Number { NoPaper = 13, GroupClosed = 14, GroupOpen = 15, DayPlaceholder = 18 };

    QIcon Image(int image) const;

private:
    mutable QIcon m_noPaper;
    mutable QIcon m_groupClosed;
    mutable QIcon m_groupOpen;
    mutable QIcon m_dayPlaceholder;
};
