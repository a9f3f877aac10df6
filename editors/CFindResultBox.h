#pragma once

#include "store/PaperSearch.h"

#include <QList>
#include <QListView>

class QAbstractListModel;

// The batch search's result list: one owner-drawn row per paper with hits
// (its folder and sub-box path, its icon and file name) and one per hit
// under it (its line number and excerpt). Double click or Return opens the
// selected row (rowOpened).
class CFindResultBox : public QListView
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 17;

    explicit CFindResultBox(QWidget *parent = nullptr);
    ~CFindResultBox() override;

    void AddRows(const QList<FINDDATA> &rows);
    void ClearResults();
    int GetCount() const;
    const FINDDATA &Row(int row) const;
    // The selected row; -1 for none.
    int GetCurSel() const;
    void SetCurSel(int row);

signals:
    void rowOpened();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    class Model;
    class Delegate;
    Model *m_model;
};
