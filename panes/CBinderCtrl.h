#pragma once

#include "common/WinTypes.h"

#include <QBasicTimer>
#include <QColor>
#include <QFileIconProvider>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QTreeView>

class CBinderFrame;
class CBinderModel;
struct FILEDATA;

// What changed for the paper list, with the frame's numbers.
enum class ListChange {
    NewCount = 0,        // read again: the new count, no row selected, no scrolling
    Selection = 1,       // the current paper moved: selected and scrolled to
    CurrentRow = 2,      // the current paper's row is drawn again
    NewCountShown = 3,   // read again, the current paper scrolled into view
    CutMarks = 4,        // the cut marks follow the clipboard
};

// The paper list of the current box: five columns (heading, dates, size,
// kind, importance), the importance label as each row's colour and weight,
// marks for cut papers, companion folders and attachments, and the current
// paper apart from the selection. A click, Enter or a pause after moving
// with the keys opens a paper through the frame.
class CBinderCtrl : public QTreeView
{
    Q_OBJECT

public:
    enum { kControlId = 8012 };

    // How one row is drawn.
    struct ROWLOOK
    {
        bool valid = false;      // the row exists
        bool groupRow = false;
        bool selected = false;   // drawn as selected (the list has the focus)
        bool current = false;    // the open paper (the list has no focus)
        bool hot = false;
        bool dropTarget = false;
        bool cut = false;
        bool companionDot = false;
        bool attachmentDot = false;
        bool bold = false;
        bool italic = false;
        int indent = 0;
        QIcon icon;
        QColor text;
        QColor background;       // invalid: the list's own
    };

    explicit CBinderCtrl(CBinderFrame *frame, QWidget *parent = nullptr);
    ~CBinderCtrl() override;

    CBinderModel *Model() const { return m_model; }

    // Refresh after a change of the paper set.
    void UpdateList(ListChange kind);
    void SetListColors(COLORREF &text, COLORREF &background);
    BOOL SelectItem(int index);
    void DeleteSelected();
    // The icon of a row, or of record with row -1.
    QIcon GetItemIcon(int row, const FILEDATA *record = nullptr);
    BOOL GetSelectedTextPapers(QStringList &names);
    void SetGroupOpen(BOOL open);
    void OpenSelected(BOOL asBox, BOOL withShell);
    void UpdateSelectionOrder();
    // Column order and widths back into Window\Binder.
    void SaveColumnLayout() const;

    ROWLOOK RowLook(int row, bool hot) const;
    // Paper indexes of the selected rows, in row order (no group row).
    QList<int> SelectedPapers() const;
    int CurrentRow() const;

    // Set by the frame around a box switch: refreshes wait.
    int m_boxSwitching = 0;
    // Set by the frame around opening a file with the desktop.
    int m_keepScroll = 0;
    int m_draggingOut = 0;
    int m_dropRow = -1;
    int m_lastRow = -1;
    QList<int> m_selectionOrder;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void timerEvent(QTimerEvent *e) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void OnHeaderClicked(int column);
    void RelabelHeadings();
    QList<int> SelectedRows() const;
    void SelectOnly(int row);
    void RepaintRow(int row);
    void ScrollToRow(int row);
    void OnKeyTimer();
    void ShowRepairMenu(const QPoint &pos);
    void LoadColumnLayout();
    QRect LabelRect(int row) const;

    CBinderFrame *m_frame;
    CBinderModel *m_model;
    mutable QHash<QString, QIcon> m_iconCache;
    QFileIconProvider m_iconProvider;
    QBasicTimer m_keyTimer;   // 1 s after the last key
    QBasicTimer m_focusTimer; // gives the focus back after a keyboard open
};
