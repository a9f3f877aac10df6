#include "panes/StatusBar.h"

#include "common/TextContrast.h"
#include "platform/gui/ColorRef.h"
#include "store/CFileSet.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QStyle>

#include <algorithm>

namespace {

constexpr int kMinHeight = 20;

} // namespace

StatusBar::StatusBar(CFileSet *fileSet, QWidget *parent)
    : QWidget(parent)
    , m_fileSet(fileSet)
{
    for (int i = 0; i < 4; ++i) {
        auto *label = new QLabel(this);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        m_parts.append(label);
    }
    // The mark's picture is looked up when a paper first needs it: the
    // style's icon look-up has no place on the way to the first paint.
    m_icon = new QLabel(m_parts[0]);
    m_icon->hide();
    // The bar draws its parts' ground itself, in the face its text colour
    // goes with: never the parent's grey under a theme's light text.
    setAutoFillBackground(true);
    TakeFaceColours();
    setMinimumHeight(kMinHeight);
}

QSize StatusBar::sizeHint() const
{
    const QLabel *part = m_parts[0];
    const int text = part->fontMetrics().height() + 2 * part->frameWidth() + 2;
    return QSize(width(), std::max(kMinHeight, text));
}

void StatusBar::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::PaletteChange)
        TakeFaceColours();
}

void StatusBar::TakeFaceColours()
{
    const QPalette &face = palette();
    const COLORREF text = ReadableOn(QColorToColorRef(face.color(QPalette::WindowText)),
                                     QColorToColorRef(face.color(QPalette::Window)));
    for (QLabel *part : m_parts) {
        QPalette colours = part->palette();
        colours.setColor(QPalette::WindowText, ColorRefToQColor(text));
        part->setPalette(colours);
    }
}

QList<int> StatusBar::ComputeEdges(int width, bool fourParts)
{
    const int half = width / 2, eighth = width / 8;
    if (fourParts)
        return {half + eighth, half + 2 * eighth, half + 3 * eighth, width};
    return {half + 2 * eighth, half + 3 * eighth, width};
}

int StatusBar::TextWidth(int physicalPart) const
{
    QLabel *part = m_parts[physicalPart];
    return part->text().isEmpty() ? 0 : part->sizeHint().width();
}

int StatusBar::LastWordWidth(int physicalPart) const
{
    QLabel *part = m_parts[physicalPart];
    const QFontMetrics metrics = part->fontMetrics();
    const QString text = part->text();
    return TextWidth(physicalPart) - metrics.horizontalAdvance(text)
        + metrics.horizontalAdvance(text.section(u' ', -1));
}

QList<int> StatusBar::PartEdges() const
{
    // The parts after the message are as wide as their texts at least: the
    // eighths were measured for a narrower face than the Japanese one here.
    // The message part gives up the room, but not to the path: it keeps its
    // own place as far as its text needs it, and the path's part, whose tip
    // holds it whole, keeps at least its own and its last word (the code,
    // the whole text of the new paper).
    const QList<int> laidOut = ComputeEdges(width(), m_nParts == 4);
    const qsizetype last = laidOut.size() - 1;
    int middle = 0;
    for (qsizetype i = 1; i < last; ++i)
        middle += TextWidth(int(i));
    const int messageRoom = std::min(TextWidth(0), laidOut[0]);
    const int pathRoom = std::max({laidOut[last] - laidOut[last - 1], LastWordWidth(int(last)),
                                   width() - messageRoom - middle});
    QList<int> edges = laidOut;
    for (qsizetype i = last; i > 0; --i) {
        const int need = i == last ? std::min(TextWidth(int(i)), pathRoom) : TextWidth(int(i));
        edges[i - 1] = std::max(0, std::min(edges[i - 1], edges[i] - need));
    }
    return edges;
}

void StatusBar::LayoutParts()
{
    const QList<int> edges = PartEdges();
    int left = 0;
    for (int i = 0; i < m_parts.size(); ++i) {
        QLabel *part = m_parts[i];
        if (i >= edges.size()) {
            part->hide();
            continue;
        }
        part->setGeometry(left, 0, edges[i] - left, height());
        part->show();
        left = edges[i];
    }
    // The icon stands at the left of part 0, the text after it.
    m_icon->setGeometry(2, (height() - 16) / 2, 16, 16);
    m_parts[0]->setIndent(m_icon->isHidden() ? 2 : 20);
}

void StatusBar::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    LayoutParts();
}

void StatusBar::ShowParts(int show, int editorFlag, int viewMode)
{
    setVisible(show != SW_HIDE);
    if (show != SW_SHOW)
        return;
    const bool four = editorFlag != 0 && !(editorFlag == 1 && (viewMode == 0 || viewMode == 1));
    m_nParts = four ? 4 : 3;
    LayoutParts();
}

void StatusBar::SetPhysical(int part, const QString &text, const QString &tip)
{
    m_parts[part]->setText(text);
    m_parts[part]->setToolTip(tip);
}

void StatusBar::SetPartText(int part, const QString &text, BOOL fourParts)
{
    // Papers that are not text carry a mark in the message part.
    const bool textPaper = !m_fileSet || m_fileSet->IsNewPaper() || m_fileSet->IsTextExt();
    if (!textPaper && m_icon->pixmap().isNull())
        m_icon->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16));
    m_icon->setVisible(!textPaper);
    m_parts[0]->setIndent(textPaper ? 2 : 20);
    const QString firstWord = text.section(u' ', 0, 0);
    switch (part) {
    case 0:
        SetPhysical(0, text, text);
        break;
    case 1:
        if (fourParts)
            SetPhysical(1, text, text);
        break;
    case 2:
        SetPhysical(fourParts ? 2 : 1, firstWord, text);
        break;
    case 3:
        SetPhysical(fourParts ? 3 : 2, text, text);
        break;
    default:
        break;
    }
}

QString StatusBar::PartText(int physicalPart) const
{
    return m_parts[physicalPart]->text();
}

QString StatusBar::PartTip(int physicalPart) const
{
    return m_parts[physicalPart]->toolTip();
}

bool StatusBar::PartHasIcon(int physicalPart) const
{
    return physicalPart == 0 && !m_icon->isHidden();
}
