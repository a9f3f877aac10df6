/*
 * Fills a combo box with colour swatches for one of two modes and turns a chosen row back into a
 * colour and its colour text. Fill records the mode and the colour list, and GetItemColor later
 * reads that list by row. Rows 0 and 1 are the two fixed commands, and each row n from 2 on is
 * m_colors[n - 2]. hidePopup reports every close of a list that was actually shown.
 */
#include "panes/CColorComboBox.h"

#include "panes/ColorChooser.h"
#include "platform/gui/ColorRef.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPixmap>

namespace {

const COLORREF kBackgroundOnly[] = {0xCACAFF, 0xFFC1C1, 0xC8F2D3, 0xACFFFF, 0x8EC7FF, 0xFEBCD7, 0xCDCDCD, 0xB3C5D5};
const COLORREF kBoth[] = {0x000000, 0x241CED, 0x8C00EC, 0xFA312E, 0xF3BF00, 0x51A600, 0x23E123, 0x00F2FF,
                          0x912D66, 0x8F2792, 0x1D94F7, 0x818181, 0xC1C1C1, 0x005380, 0x758699};
// Put before colour texts in mode 1 only; for row 0 in that mode GetItemColor returns it alone.
const QString kBackgroundPrefix = QStringLiteral("d-");

// A background entry is the colour with a white dot; a text entry a
// rounded swatch on white.
QPixmap swatch(COLORREF colour, int mode)
{
    QPixmap pixmap(40, 16);
    pixmap.fill(mode == 1 ? ColorRefToQColor(colour) : QColor(Qt::white));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (mode == 1) {
        p.setBrush(Qt::white);
        p.drawEllipse(QRect(2, 2, 12, 12));
    } else {
        p.setBrush(ColorRefToQColor(colour));
        p.drawRoundedRect(QRect(4, 4, 32, 8), 1, 1);
    }
    return pixmap;
}

} // namespace

CColorComboBox::CColorComboBox(QWidget *parent)
    : QComboBox(parent)
{
    // Matches the 40 x 16 swatches, so the icons are drawn unscaled.
    setIconSize(QSize(40, 16));
}

QString CColorComboBox::HexText(COLORREF colour)
{
    // A COLORREF keeps red in its lowest byte, so the bytes are read from low to high; 0x00332211,
    // for example, gives "#112233".
    return QStringLiteral("#%1%2%3")
        .arg(colour & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((colour >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((colour >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

void CColorComboBox::Fill(int mode)
{
    clear();
    m_colors.clear();
    m_nMode = mode;
    // Mode 1 lists the background-only colours before the shared ones; mode 0 lists only the
    // shared ones.
    if (mode == 1)
        m_colors.append(QList<COLORREF>(std::begin(kBackgroundOnly), std::end(kBackgroundOnly)));
    m_colors.append(QList<COLORREF>(std::begin(kBoth), std::end(kBoth)));
    addItem(mode == 1 ? QStringLiteral("背景を消す") : QStringLiteral("元の色に戻す"));
    addItem(mode == 1 ? QStringLiteral("背景画像...") : QStringLiteral("オリジナル色..."));
    for (const COLORREF colour : m_colors)
        addItem(QIcon(swatch(colour, mode)), QStringLiteral(" "));
}

BOOL CColorComboBox::GetItemColor(int entry, COLORREF *colour, QString &text)
{
    const QString prefix = m_nMode == 1 ? kBackgroundPrefix : QString();
    // Row 0 sets no colour; its text is the prefix alone, which is empty in mode 0.
    if (entry == 0) {
        text = prefix;
        return TRUE;
    }
    if (entry == 1 && m_nMode == 1) {
        text = QStringLiteral("d-image");
        return TRUE;
    }
    if (entry == 1) {
        // Row 1 in mode 0 opens the colour dialog; a cancel returns FALSE and leaves colour and
        // text as they were.
        const std::optional<COLORREF> chosen = ChooseColor(this);
        if (!chosen)
            return FALSE;
        *colour = *chosen;
        text = HexText(*chosen);
        return TRUE;
    }
    // Negative rows and rows past the list give FALSE.
    if (entry < 2 || entry - 2 >= m_colors.size())
        return FALSE;
    *colour = m_colors[entry - 2];
    text = prefix + HexText(*colour);
    return TRUE;
}

void CColorComboBox::hidePopup()
{
    // Read before the base call hides the view, so closedUp is emitted only when a list was up.
    const bool shown = view()->isVisible();
    QComboBox::hidePopup();
    if (shown)
        emit closedUp();
}
