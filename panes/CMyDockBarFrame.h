#pragma once

// What the list dock asks of the main frame. The frame answers through an
// adapter; tests pass a fake.
class CMyDockBarFrame
{
public:
    // The current box's sort mode (0 manual, 1 last write, 2 title).
    virtual int SortMode() = 0;
    virtual void SetSortMode(int mode) = 0;
    // The link list stands in the paper list's place: the tabs rest.
    virtual bool IsLinkBoxMode() = 0;
    // The date view is shown beside the paper view.
    virtual bool IsDateView() = 0;

protected:
    ~CMyDockBarFrame() = default;
};
