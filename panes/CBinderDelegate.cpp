/*
 * Paints each cell of the paper list from the row look the list computes for that row and its
 * hover state, so colours, font and marks come from CBinderCtrl and only placement lives here.
 * Column 0 gets the icon, tinted for a cut or selected row, with its dots drawn over it; every
 * column gets its text elided to fit. IconRect is shared with the list, whose label-menu hit test
 * uses the same rectangle.
 */
#include "panes/CBinderDelegate.h"

#include "common/ColorConversion.h"
#include "panes/CBinderCtrl.h"
#include "panes/CBinderModel.h"
#include "platform/gui/ColorRef.h"

#include <QPainter>

namespace {

constexpr COLORREF kCompanionDot = 0xFF80FF;
constexpr COLORREF kAttachmentDot = 0x0000FF;

// BlendColor works on COLORREF values, so both colours are converted to COLORREF for it and the
// result back to a QColor.
QColor blend(COLORREF colour, const QColor &toward)
{
    return ColorRefToQColor(BlendColor(colour, QColorToColorRef(toward)));
}

} // namespace

CBinderDelegate::CBinderDelegate(CBinderCtrl *list)
    : QStyledItemDelegate(list)
    , m_list(list)
{
}

QRect CBinderDelegate::IconRect(const QRect &cell, int indent)
{
    // 2 px in, 16 px per indent level, and a 16 by 16 square centred in height: indent 1 in a cell
    // at x 0 that is 20 px high gives x 18, y top + 2.
    return QRect(cell.left() + 2 + indent * 16, cell.top() + (cell.height() - 16) / 2, 16, 16);
}

void CBinderDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const CBinderCtrl::ROWLOOK look = m_list->RowLook(index.row(), option.state & QStyle::State_MouseOver);
    // An invalid look paints nothing, not even the background.
    if (!look.valid)
        return;
    p->save();
    QRect textRect = option.rect;
    if (look.background.isValid())
        p->fillRect(option.rect, look.background);
    const QColor highlight = option.palette.color(QPalette::Highlight);
    if (index.column() == CBinderModel::Heading) {
        const QRect icon = IconRect(option.rect, look.indent);
        QPixmap pixmap = look.icon.pixmap(16, 16);
        if (!pixmap.isNull() && (look.cut || look.selected)) {
            // Half way toward white for a cut paper, toward the highlight
            // for a selected row.
            QPainter tint(&pixmap);
            // SourceAtop tints only the icon's opaque pixels, so its outline stays as it is.
            tint.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            QColor colour = look.cut ? QColor(Qt::white) : highlight;
            colour.setAlpha(128);
            tint.fillRect(pixmap.rect(), colour);
        }
        p->drawPixmap(icon, pixmap);
        if (look.companionDot) {
            const QColor dot = look.cut ? blend(kCompanionDot, Qt::white)
                                        : (look.selected ? blend(kCompanionDot, highlight) : ColorRefToQColor(kCompanionDot));
            p->fillRect(QRect(icon.left() + 9, icon.top() + 2, 5, 5), dot);
        }
        if (look.attachmentDot) {
            const QColor shadow = look.selected ? blend(0x000000, highlight) : QColor(Qt::black);
            const QColor dot = look.selected ? blend(kAttachmentDot, highlight) : ColorRefToQColor(kAttachmentDot);
            // The shadow goes down first and the dot lands one pixel up and left of it; unlike the
            // companion dot, this dot has no colour for a cut row.
            p->fillRect(QRect(icon.left() + 5, icon.top() + 3, 5, 5), shadow);
            p->fillRect(QRect(icon.left() + 4, icon.top() + 2, 5, 5), dot);
        }
        textRect.setLeft(icon.right() + 3);
    }
    QFont font = option.font;
    font.setBold(look.bold);
    font.setItalic(look.italic);
    p->setFont(font);
    p->setPen(look.text);
    const auto align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    textRect.adjust(2, 0, -2, 0);
    const QString text = QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, textRect.width());
    p->drawText(textRect, int(align | Qt::TextSingleLine), text);
    p->restore();
}
