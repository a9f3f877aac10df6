#pragma once

#include <QFrame>
#include <QRect>
#include <QStringList>

class CFileSet;
class CStripFrame;
class QListView;
class QStringListModel;

// The paper index's drop-down list: every paper of the current box with its
// icon, label and title, as a popup. Choosing a row (a click, Enter) or
// leaving it (Escape, a click elsewhere, which then reaches the window under
// the pointer) closes it; Space steps to the next row and wraps.
class CIndexBox : public QFrame
{
    Q_OBJECT

public:
    explicit CIndexBox(CStripFrame *frame, QWidget *parent = nullptr);

    // The titles of the current box's papers, one row each.
    static QStringList PaperTitles(CFileSet &files);
    // Fills the rows and selects row current (the first when it is -1).
    void Fill(const QStringList &titles, int current);
    int RowCount() const;
    int SelectedRow() const;
    void SelectRow(int row);
    // Drops down at a screen point, width wide; a click on keep (a screen
    // rectangle) only closes the list.
    void DropDown(const QPoint &at, int width, const QRect &keep);
    QListView *View() const { return m_view; }

signals:
    void chosen(int row);
    void cancelled();
    void closedUp();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void Choose(int row);

    QListView *m_view;
    QStringListModel *m_model;
    QRect m_keep;
    bool m_bDone = false;
};
