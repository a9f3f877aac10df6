#pragma once

#include <QIcon>

// The frame's small image list, 16 × 16 images by number: 13 no paper, 14
// and 15 the paper list's group row closed and open, 18 a schedule box's
// day that has no paper yet. Other numbers have no image.
class SmallImageList
{
public:
    enum Number { NoPaper = 13, GroupClosed = 14, GroupOpen = 15, DayPlaceholder = 18 };

    SmallImageList();

    QIcon Image(int image) const;

private:
    QIcon m_noPaper;
    QIcon m_groupClosed;
    QIcon m_groupOpen;
    QIcon m_dayPlaceholder;
};
