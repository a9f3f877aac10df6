#pragma once

#include <QRect>
#include <QWidget>

class CIndexBox;
class CStripFrame;

// The paper index: an invisible host in the address strip whose drop-down
// list shows every paper of the current box and opens the one chosen.
class CIndexDlg : public QWidget
{
    Q_OBJECT

public:
    // parent: the address strip, which the anchors are given in.
    CIndexDlg(CStripFrame *frame, QWidget *parent);

    // Drops the list down below the anchor (left, top, width, height) with
    // bBelow, or at it. Beeps and does nothing when the box folder is gone.
    void ShowPaperList(bool bBelow, const QRect &anchor);
    CIndexBox *PaperList() const { return m_paperList; }
    bool IsBelow() const { return m_bBelow; }

signals:
    // The list closed (the address strip is drawn again).
    void closedUp();

private:
    void OnChosen(int row);
    void Park();

    CStripFrame *const m_frame;
    CIndexBox *m_paperList;
    bool m_bBelow = false;
};
