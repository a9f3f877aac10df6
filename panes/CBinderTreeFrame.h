#pragma once

#include "store/CFileSet.h"

#include <QString>

class DateIndex;

// What the date tree asks of the main frame: the date index it shows, the
// importance labels of the papers it draws, and the road to open one.
class CBinderTreeFrame
{
public:
    virtual const DateIndex &TreeDateIndex() = 0;
    // The importance label of a file (0 when it has none or is gone).
    virtual int TreePaperLabel(const QString &path) = 0;
    virtual LABELDATA TreeLabelData(int label) = 0;
    // Opens a paper of any box as the frame opens a path, then redraws the
    // paper list and the box tabs.
    virtual void OpenDatePaper(const QString &path) = 0;

protected:
    ~CBinderTreeFrame() = default;
};
