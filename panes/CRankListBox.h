#pragma once

#include <QListWidget>

class CRankBox;

// The ancestor rows of the strip, one per folder from the first level below
// the box folder down to the open folder, indented 16 pixels per level. A
// click opens that folder; the keyboard moves the selection without
// opening anything.
class CRankListBox : public QListWidget
{
    Q_OBJECT

public:
    enum { kControlId = 8023 };

    explicit CRankListBox(CRankBox *strip);

    CRankBox *Strip() const { return m_strip; }
    // Opens the selected row's folder as the box's current folder.
    void OpenSelectedFolder();
    // The row under a point, or the nearest one.
    int RowNearest(const QPoint &p) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    CRankBox *m_strip;
};
