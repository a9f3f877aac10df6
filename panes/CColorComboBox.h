#pragma once

#include "common/WinTypes.h"

#include <QComboBox>
#include <QList>
#include <QString>

// A drop-down of colour swatches that hands a page editor a colour text:
// mode 1 background colours ("d-#RRGGBB", with "背景を消す" and "背景画像..."
// first), mode 0 text colours ("#RRGGBB", with "元の色に戻す" and
// "オリジナル色..." first).
class CColorComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit CColorComboBox(QWidget *parent = nullptr);

    // Empties the list and fills it for mode.
    void Fill(int mode);
    // The colour and colour text of entry; FALSE when the entry has no
    // colour or the colour dialog was cancelled (colour and text untouched).
    BOOL GetItemColor(int entry, COLORREF *colour, QString &text);

    // "#" and red, green, blue as two upper-case hex digits each.
    static QString HexText(COLORREF colour);

    void hidePopup() override;

    int m_nMode = 0;
    QList<COLORREF> m_colors;

signals:
    // The list went up, chosen from or not.
    void closedUp();
};
