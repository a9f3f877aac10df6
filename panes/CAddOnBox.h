#pragma once

#include "common/WinTypes.h"

#include <QIcon>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class AddOnHost;

// The add-on toolbar: a strip of program icons, one for each program of
// the settings section ADDON that is shown. A click starts the program
// with an argument from the current paper, its source address or the
// current box, as an argument list. Scroll arrows show when the icons do
// not fit; a close box appears while the mouse is over the strip.
class CAddOnBox : public QWidget
{
    Q_OBJECT

public:
    // Section ADDON: "count", then per entry n the keys "n" (shown), "nT"
    // (title), "nP" (program), "nC" (kept for the manager) and "nS"
    // (argument kind).
    struct ADDONDATA
    {
        QString strTitle;
        QString strProgram;
        QString strConfig;
        int nArgKind = 0;
        int bShow = 0;
        QIcon hIconLarge;
        QIcon hIconSmall;
        int nSlot = -1; // place among the shown entries, -1 when hidden
    };

    enum ArgKind { None = 0, PaperPath = 1, SourceUrl = 2, BoxFolder = 3 };
    // HitTest's answers besides a slot number.
    enum { kNoSlot = -1, kRightArrow = -2, kLeftArrow = -3 };
    // The frame's commands the strip runs.
    enum : UINT { ID_ADDON_ICONSIZE = 33458, ID_ADDON_HIDE = 33459 };

    CAddOnBox(AddOnHost *host, QWidget *parent = nullptr);
    ~CAddOnBox() override;

    // Reads the section again; a program that cannot be started now is
    // hidden for this session only, so it shows again once it is back.
    void LoadAddOns();

    int HitTest(const QPoint &point) const;
    void Launch(int entry);
    // The arguments of that kind for the current paper or box (none when
    // there is nothing to pass).
    QStringList GetArgument(int kind);
    // The paper's source address: the "URL:" line that follows a "TITLE:"
    // and a "DATE:" line, an anchor's quoted value when the line holds
    // "<A ". None when the file holds no such line.
    static std::optional<QString> GetPaperSourceUrl(const QString &path);

    const std::vector<ADDONDATA> &Entries() const { return m_entries; }
    int ShownCount() const { return m_nShown; }
    // What the strip shows while it shows no program.
    static QString EmptyText();
    int FirstSlot() const { return m_nFirstSlot; }
    int Pitch() const { return m_bIconBig ? 36 : 16; }
    QRect CloseBox() const { return m_rcClose; }
    bool IsHovering() const { return m_bHover; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    static bool IsUsableProgram(const QString &program);
    static bool IsPelmora(const QString &program);
    void ScrollBack();
    void DrawArrow(QPainter &painter, bool left) const;
    void DrawCloseBox(QPainter &painter) const;

    AddOnHost *const m_host;
    std::vector<ADDONDATA> m_entries;
    int m_nShown = 0;
    int m_nFirstSlot = 0;
    bool m_bLeftArrow = false;
    bool m_bRightArrow = false;
    int m_nPressed = -1;
    bool m_bHover = false;
    QRect m_rcClose;
    int m_bIconBig = 1;
};
