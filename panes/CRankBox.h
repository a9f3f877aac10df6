#pragma once

#include "common/WinTypes.h"
#include "panes/CRBDropTarget.h"
#include "platform/gui/CommandTable.h"

#include <QFont>
#include <QRect>
#include <QStringList>
#include <QWidget>

class CRankBoxFrame;
class CRankListBox;
class QComboBox;

// The ancestor-box strip above (or beside) the paper list: its caption row
// shows the current box with its icon and name, an up button that leaves
// the open sub-box for its parent folder, the paper list's label filter
// and, in a schedule box, the schedule term; below it one row per folder
// between the box folder and the folder now open. Its colours come from
// the box tabs' colour. Papers dropped on it go into the box folder (the
// caption row) or an ancestor folder (CRBDropTarget).
class CRankBox : public QWidget
{
    Q_OBJECT

public:
    enum { kControlId = 8018, kScheduleTermId = 8027, kLabelFilterId = 61294 };
    static constexpr int kCaptionHeight = 18;
    static constexpr int kRowHeight = 17;
    // Row index of the caption row as the drop's hot row.
    static constexpr int kCaptionRow = 100;

    explicit CRankBox(CRankBoxFrame *frame, QWidget *parent = nullptr);
    ~CRankBox() override;

    CRankBoxFrame *Frame() const { return m_frame; }
    // Rebuilds the ancestor rows and colours for the box and folder in view
    // and asks for the strip's height.
    void Refresh(BOOL unused = FALSE);
    void LayoutCombos();
    // The parent of the open sub-folder; empty with fewer than two rows.
    QString GetParentFolder() const;
    // Refills the label filter after the labels changed, keeping the
    // choice when it still exists.
    void FillLabelFilter();
    // The row under a drag (or none): highlighted.
    BOOL TrackDropRow(BOOL track, const QPoint &p = {});

    // The height the strip asks for with n ancestor rows (five at most
    // shown), and while a drag shows all of them.
    static int RequestedHeight(int ancestors);
    static int ExpandedHeight(int ancestors);
    // The strip's menus: the caption row of an ordinary box or of the trash
    // box, and the ancestor rows; each with the label filter popup.
    enum class Menu { Box, TrashBox, SubFolder };
    static QList<CommandTable::MenuItem> MenuLayout(Menu menu, int labelCount, const QStringList &labelNames);
    void ShowMenu(Menu menu, const QPoint &at);

    const QStringList &Ancestors() const { return m_ancestors; }
    int HotRow() const { return m_nHotRow; }
    COLORREF ListTextColor() const { return m_crListText; }
    COLORREF ListBackColor() const { return m_crListBack; }
    const QFont &StripFont() const { return m_font; }
    QComboBox *ScheduleTerm() const { return m_scheduleTerm; }
    QComboBox *LabelFilter() const { return m_labelFilter; }
    CRankListBox *List() const { return m_list; }
    QRect UpButtonRect() const { return m_rcUp; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void OnPress(const QPoint &p);
    void OnScheduleTermSelEndOk(int choice);
    void OnLabelFilterSelEndOk(int choice);
    bool IsSubBoxOpen() const;
    bool IsAtTopFolder() const;
    void PaintComboChoice(QPainter &p, const QComboBox *combo, int bottom);
    // Opens a filter's popup, made in the strip's font.
    void ShowChoices(QComboBox *combo);

    CRankBoxFrame *m_frame;
    QComboBox *m_scheduleTerm = nullptr;
    CRankListBox *m_list = nullptr;
    COLORREF m_crListText = 0;
    COLORREF m_crListBack = 0xFFFFFF;
    int m_nHotRow = -1;
    QStringList m_ancestors;
    QFont m_font;
    QComboBox *m_labelFilter = nullptr;
    CRBDropTarget m_dropTarget;
    bool m_bUpPressed = false;
    bool m_bUpHeld = false; // the press began on the up button
    QRect m_rcUp;
};
