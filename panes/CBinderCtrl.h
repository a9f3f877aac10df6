#pragma once

#include "common/WinTypes.h"
#include "platform/gui/UserFocusWatch.h"

#include <QBasicTimer>
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QTreeView>

#include <memory>

class CBCDropTarget;
class CBinderFrame;
class CBinderModel;
class QProgressBar;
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
        bool focused = false;    // the row the keys act on (the list has the focus)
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
    CBinderFrame *Frame() const { return m_frame; }

    // Refresh after a change of the paper set.
    void UpdateList(ListChange kind);
    void SetListColors(COLORREF &text, COLORREF &background);
    BOOL SelectItem(int index);
    // Throws the selected papers into the trash box, or deletes them for
    // good inside the trash box (or without one).
    void DeleteSelected();
    // Renames the first selected entry through the frame's command; TRUE
    // when a command was sent.
    BOOL RenameSelected();
    // The images folder of the one selected HTML page, opened by the
    // desktop.
    void ShowPageImages();
    // The icon of a row, or of record with row -1.
    QIcon GetItemIcon(int row, const FILEDATA *record = nullptr);
    BOOL GetSelectedTextPapers(QStringList &names);
    void SetGroupOpen(BOOL open);
    void OpenSelected(BOOL asBox, BOOL withShell);
    void UpdateSelectionOrder();
    // Column order and widths back into Window\Binder.
    void SaveColumnLayout() const;
    // The box folder is read behind the list: read of total names (total
    // -1 while they are counted), at the foot of the list.
    void ShowReadProgress(qsizetype read, qsizetype total);
    void HideReadProgress();
    // The note the list's place shows below it while the folder in view
    // holds entries the list cannot show (their names are not UTF-8): how
    // many, and that renaming them brings them in. Its text is empty while
    // there are none.
    QLabel *NonUtf8Note() const { return m_nonUtf8Note; }

    // ---- Drags (CBinderCtrlDrag.cpp)
    // Drags the selected papers out as files; with rightButton the place
    // they are dropped on asks whether to move or to copy them.
    void DragOutSelected(bool rightButton = false);
    // The sub-folder row under a point that takes drops, or -1.
    int HitTestDropFolder(const QPoint &p) const;
    // Highlights that row (on) or none; whether a row is highlighted.
    BOOL UpdateDropHighlight(BOOL on, const QPoint &p = {});
    // Whether a point lies in a zone that moves papers in manual order.
    bool InReorderZone(const QPoint &p) const;
    // Moves the paper of row from to the place of row to in the manual
    // order, the open paper kept; the rows' papers are written in place.
    void MoveReorderRow(int from, int to);
    // Writes the manual order (at the release of a reorder).
    void SaveReorder();

    // ---- Menus (CBinderCtrlMenus.cpp)
    struct MENUITEM
    {
        UINT id = 0; // 0: a separator
        QString text;
        bool enabled = true;
        bool isDefault = false;
        bool checked = false;
    };
    // The desktop's own items of the file menu.
    enum ShellItem : UINT { kShellOpen = 1, kShellPrint = 2, kShellCut = 3, kShellCopy = 4, kShellDelete = 5 };
    // The label menu of the selection; empty when it shows none.
    QList<MENUITEM> LabelMenu() const;
    // The file menu of the selection with the list's own items on top.
    QList<MENUITEM> ShellMenu() const;
    // Runs an item of either menu.
    void RunMenuItem(UINT id);
    void ShowLabelMenu(const QPoint &global);
    void ShowShellMenu(const QPoint &global);
    // The menu of a point of the screen: the label menu over a row's icon,
    // else the file menu.
    void ShowMenuAt(const QPoint &global);
    // Sets label on every selected paper.
    void SetSelectedLabel(int label);

    ROWLOOK RowLook(int row, bool hot) const;
    // Paper indexes of the selected rows, in row order (no group row).
    QList<int> SelectedPapers() const;
    bool IsGroupRowSelected() const;
    int CurrentRow() const;

    // Set by the frame around a box switch: refreshes wait.
    int m_boxSwitching = 0;
    // Set by the frame around opening a file with the desktop.
    int m_keepScroll = 0;
    int m_draggingOut = 0;
    // The drag out runs with the right button.
    bool m_bRightDrag = false;
    int m_dropRow = -1;
    int m_lastRow = -1;
    int m_reorderRow = -1;
    int m_reorderChanged = 0;
    QList<int> m_selectionOrder;

signals:
    // The HTML papers of the selection go to the link converter (relative
    // image paths).
    void linkConverterRequested(BOOL relative, BOOL wholeBox);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dragLeaveEvent(QDragLeaveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void timerEvent(QTimerEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    // The mark of the row the keyboard is on.
    void DrawFocusFrame(QPainter *painter, int row, const QColor &ground) const;
    void OnHeaderClicked(int column);
    void RelabelHeadings();
    QList<int> SelectedRows() const;
    void SelectOnly(int row);
    void RepaintRow(int row);
    void ScrollToRow(int row);
    void OnKeyTimer();
    // The note follows the count of the scan just read.
    void UpdateNonUtf8Note();
    void ShowRepairMenu(const QPoint &pos);
    void LoadColumnLayout();
    QRect LabelRect(int row) const;
    QRect IconRectOfRow(int row) const;
    // The paper of a row for the reorder: -1 for none, the group row and a
    // dated schedule paper.
    bool IsReorderable(int row) const;
    void StartReorder(int row);
    void OnReorderMove(const QPoint &p);
    void EndReorder(const QPoint &p);
    void UpdateReorderCursor(const QPoint &p);
    void DeleteForGood(const QList<int> &papers);
    // Shows items at a point of the screen and runs the one chosen.
    void TrackMenu(const QList<MENUITEM> &items, const QPoint &global);
    void PutOnClipboard(bool cut);
    void PlaceReadProgress();

    CBinderFrame *m_frame;
    CBinderModel *m_model;
    mutable QHash<QString, QIcon> m_iconCache;
    int m_hotRow = -1; // the row under the pointer, while the list paints
    QBasicTimer m_keyTimer;   // 1 s after the last key
    QBasicTimer m_focusTimer; // gives the focus back after a keyboard open
    UserFocusWatch m_userFocus; // ... unless the user put it elsewhere since
    std::unique_ptr<CBCDropTarget> m_dropTarget;
    // The refusal cursor shows: the beep sounds once.
    bool m_bRefusing = false;
    // A right press on the selection waits to see whether it drags.
    bool m_bPendingRightDrag = false;
    QPoint m_pendingPress;
    // The reading's progress, made with the first reading behind the list.
    QProgressBar *m_readBar = nullptr;
    // Placed by the dock's paper view, which then holds it.
    QPointer<QLabel> m_nonUtf8Note;
};
