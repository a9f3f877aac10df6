#pragma once

#include <QStyledItemDelegate>

class CBinderCtrl;

// Draws the cells of the paper list as the list's row look says: colours
// and weight from the importance label, the icon with its cut and selection
// blends, and the companion-folder and attachment dots.
class CBinderDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CBinderDelegate(CBinderCtrl *list);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where the icon of a row stands in column 0, for an indent.
    static QRect IconRect(const QRect &cell, int indent);

private:
    CBinderCtrl *m_list;
};
