#pragma once

#include <QRect>
#include <QWidget>

class CColorComboBox;
class CIndexBox;
class CStripFrame;

// An invisible host in the address strip for two drop-down lists: the paper
// index, which shows every paper of the current box and opens the one
// chosen, and the colour list under the colour buttons of the browser's
// tool box, which hands the chosen colour text on (colorChosen).
class CIndexDlg : public QWidget
{
    Q_OBJECT

public:
    // parent: the address strip, which the anchors are given in.
    CIndexDlg(CStripFrame *frame, QWidget *parent);

    // Drops the list down below the anchor (left, top, width, height) with
    // bBelow, or at it. Beeps and does nothing when the box folder is gone.
    void ShowPaperList(bool bBelow, const QRect &anchor);
    // Drops the colour list down under the tool box's text colour button,
    // or its background colour button with bBackground.
    void ShowColorList(bool bBackground);
    CIndexBox *PaperList() const { return m_paperList; }
    CColorComboBox *ColorList() const { return m_colorList; }
    bool IsBelow() const { return m_bBelow; }

signals:
    // The list closed (the address strip is drawn again).
    void closedUp();
    // A colour was chosen in the colour list: "#RRGGBB", "d-#RRGGBB",
    // "d-", "d-image" or empty (the original colour).
    void colorChosen(const QString &text);

private:
    void OnChosen(int row);
    void OnColorChosen(int entry);
    void Park();

    CStripFrame *const m_frame;
    CIndexBox *m_paperList;
    CColorComboBox *m_colorList;
    bool m_bBelow = false;
};
