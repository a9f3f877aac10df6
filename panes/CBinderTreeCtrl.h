#pragma once

#include <QTreeView>

class CBinderTreeFrame;
class CBinderTreeModel;

// The date tree: the papers that changed recently, by day, newest day
// first, each day marked with how many weeks ago it lies. It lives in the
// list dock beside the paper list, is rebuilt whenever the date index
// changes, and opens the paper of a selected row through the frame, also
// when it lies in another box.
class CBinderTreeCtrl : public QTreeView
{
    Q_OBJECT

public:
    explicit CBinderTreeCtrl(CBinderTreeFrame *frame, QWidget *parent = nullptr);

    // Rebuilds every row for days days (0: Option/HistoryDate); TRUE.
    int RebuildTree(int days);
    // Rebuilds once the present work is done, with Setting/DateViewTerm;
    // many changes in a row rebuild once.
    void ScheduleRebuild();
    CBinderTreeModel *Model() const { return m_model; }

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    CBinderTreeFrame *m_frame;
    CBinderTreeModel *m_model;
    bool m_rebuildPending = false;
};
