#include "printtool/PageLayout.h"

#include "common/StringTable.h"
#include "platform/gui/FontSubstitution.h"

#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>
#include <climits>

namespace {

constexpr int kPreviewNoteId = 61447;
constexpr int kTabStops = 32;
// Past the last stop the edit control's own half-inch stops go on.
constexpr qreal kDefaultTabTwips = 720;
// A line's baseline lies four fifths down its slot, as Qt's fixed line
// height puts it.
constexpr qreal kBaselineShare = 0.8;
// How often a long paragraph tells its progress, in lines.
constexpr int kProgressLines = 64;
// The preview's note keeps this far from the paper's edges, where a
// preview page ends: on the edge a line is pulled up by up to half a pixel
// when the preview rounds it to whole pixels, and glyphs that reach the
// font's ascent lose their top row.
constexpr int kPreviewNoteGapMm = 2;

QFont faceFont(const QString &face, int twips)
{
    QFont font(SubstituteFontFamily(face));
    font.setPixelSize(twips);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QTextCharFormat faceFormat(const QString &face, int twips)
{
    QTextCharFormat format;
    format.setFontFamilies(QStringList{SubstituteFontFamily(face)});
    format.setProperty(QTextFormat::FontPixelSize, twips);
    return format;
}

// Line breaks as the document counts them: CR LF, CR and LF are one each.
QString withParagraphBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The marked ranges of a text of length characters, in order and joined
// where they touch or overlap, as marking them one after the other would
// leave them.
std::vector<HIGHLIGHTSPAN> markedRanges(std::vector<HIGHLIGHTSPAN> spans, int length)
{
    std::sort(spans.begin(), spans.end(),
              [](const HIGHLIGHTSPAN &a, const HIGHLIGHTSPAN &b) { return a.start < b.start; });
    std::vector<HIGHLIGHTSPAN> ranges;
    for (const HIGHLIGHTSPAN &span : spans) {
        const int start = qBound(0, span.start, length);
        const int end = qBound(start, span.end, length);
        if (start == end)
            continue;
        if (!ranges.empty() && start <= ranges.back().end)
            ranges.back().end = std::max(ranges.back().end, end);
        else
            ranges.push_back({start, end});
    }
    return ranges;
}

} // namespace

PageLayout::PageLayout(const PRINTSETTINGS &settings, const PrintText &text, const Progress &progress)
    : m_settings(settings)
{
    const QSize paper = m_settings.PageTwips();
    const QMargins margins = m_settings.MarginTwips();
    m_textWidth = qMax(1, paper.width() - margins.left() - margins.right());
    m_lineTwips = qMax(1, m_settings.LineTwips());
    // A page holds at least one line, however little room it has.
    m_linesPerPage = qMax(1, (paper.height() - margins.top() - margins.bottom()) / m_lineTwips);

    BuildDocument(text);
    FindTitleEnd();
    ApplyTitleFormat();
    m_complete = LayOutParagraphs(progress);
}

PageLayout::~PageLayout() = default;

void PageLayout::BuildDocument(const PrintText &text)
{
    m_document.setUndoRedoEnabled(false);
    m_document.setDocumentMargin(0);
    m_document.setDefaultFont(faceFont(m_settings.FontName, m_settings.BodyTwips()));

    m_option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QList<QTextOption::Tab> tabs;
    for (int k = 1; k <= kTabStops; ++k)
        tabs.append(QTextOption::Tab(qreal(k) * m_settings.TabTwips(), QTextOption::LeftTab));
    m_option.setTabs(tabs);
    m_option.setTabStopDistance(kDefaultTabTwips);
    m_document.setDefaultTextOption(m_option);

    QTextCharFormat highlight = faceFormat(m_settings.KeikoFont, m_settings.BodyTwips());
    highlight.setFontUnderline(m_settings.KeikoUnder != 0);
    highlight.setForeground(m_settings.KeikoRed ? QColor(255, 0, 0) : QColor(0, 0, 0));

    // One walk: the text goes in piece by piece with its format, so the
    // marks cost one insertion each whatever their number.
    const QString plain = withParagraphBreaks(text.text);
    QTextCursor cursor(&m_document);
    cursor.beginEditBlock();
    int at = 0;
    for (const HIGHLIGHTSPAN &range : markedRanges(text.spans, int(plain.size()))) {
        cursor.insertText(plain.mid(at, range.start - at), QTextCharFormat());
        cursor.insertText(plain.mid(range.start, range.end - range.start), highlight);
        at = range.end;
    }
    cursor.insertText(plain.mid(at), QTextCharFormat());
    cursor.endEditBlock();
}

void PageLayout::FindTitleEnd()
{
    // The first line as the body text lays it out: a long first paragraph
    // ends its title at its first wrap.
    const QTextBlock first = m_document.firstBlock();
    const std::unique_ptr<QTextLayout> layout = LayOutParagraph(first, 2, {});
    if (layout->lineCount() > 1)
        m_titleEnd = layout->lineAt(1).textStart();
    else if (first.next().isValid())
        m_titleEnd = first.next().position();
    else
        m_titleEnd = m_document.characterCount() - 1;
}

void PageLayout::ApplyTitleFormat()
{
    const int size = m_settings.TitleBig ? m_settings.TitleTwips() : m_settings.BodyTwips();
    QTextCursor cursor(&m_document);
    cursor.setPosition(m_titleEnd, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(faceFormat(m_settings.FontName, size));
}

bool PageLayout::LayOutParagraphs(const Progress &progress)
{
    for (QTextBlock block = m_document.firstBlock(); block.isValid(); block = block.next()) {
        std::unique_ptr<QTextLayout> layout = LayOutParagraph(block, INT_MAX, progress);
        if (!layout)
            return false;
        m_firstLines.push_back(LineCount());
        for (int i = 0; i < layout->lineCount(); ++i)
            m_lineStarts.push_back(block.position() + layout->lineAt(i).textStart());
        m_paragraphs.push_back(std::move(layout));
    }
    return true;
}

std::unique_ptr<QTextLayout> PageLayout::LayOutParagraph(const QTextBlock &block, int maxLines,
                                                         const Progress &progress) const
{
    auto layout = std::make_unique<QTextLayout>(block.text(), m_document.defaultFont());
    layout->setTextOption(m_option);
    // Only the ranges that differ from the body: each layout with formats
    // keeps a format table of its own.
    QList<QTextLayout::FormatRange> formats = block.textFormats();
    formats.removeIf([](const QTextLayout::FormatRange &range) { return range.format.properties().isEmpty(); });
    if (!formats.isEmpty())
        layout->setFormats(formats);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    for (int n = 0; n < maxLines; ++n) {
        if (progress && n % kProgressLines == 0) {
            const int done = block.position() + (n > 0 ? layout->lineAt(n - 1).textStart() : 0);
            if (!progress(done, m_document.characterCount())) {
                layout->endLayout();
                return nullptr;
            }
        }
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(m_textWidth);
        // Lines are placed by their number when drawn.
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    return layout;
}

int PageLayout::PageCount() const
{
    return qMax(1, (LineCount() + m_linesPerPage - 1) / m_linesPerPage);
}

std::vector<int> PageLayout::PageStarts() const
{
    std::vector<int> starts;
    starts.reserve(size_t(PageCount()));
    for (int page = 0; page < PageCount(); ++page) {
        const int line = page * m_linesPerPage;
        starts.push_back(line < LineCount() ? m_lineStarts[size_t(line)] : 0);
    }
    return starts;
}

void PageLayout::DrawPage(QPainter &painter, int page, bool preview) const
{
    if (page < 1 || page > PageCount())
        return;
    const QMargins margins = m_settings.MarginTwips();
    const int first = (page - 1) * m_linesPerPage;
    const int end = qMin(first + m_linesPerPage, LineCount());
    painter.save();
    painter.setPen(Qt::black);
    for (int line = first; line < end; ++line) {
        const qreal slotTop = margins.top() + qreal(line - first) * m_lineTwips;
        DrawLine(painter, line, slotTop + kBaselineShare * m_lineTwips);
    }
    painter.restore();

    if (m_settings.PageNum)
        DrawPageNumber(painter, page);
    if (preview)
        DrawPreviewNote(painter);
}

void PageLayout::DrawLine(QPainter &painter, int line, qreal baseline) const
{
    const auto next = std::upper_bound(m_firstLines.begin(), m_firstLines.end(), line);
    const auto paragraph = size_t(next - m_firstLines.begin() - 1);
    const QTextLine text = m_paragraphs[paragraph]->lineAt(line - m_firstLines[paragraph]);
    text.draw(&painter, QPointF(m_settings.MarginTwips().left(), baseline - text.ascent()));
}

void PageLayout::DrawPageNumber(QPainter &painter, int page) const
{
    const QSize paper = m_settings.PageTwips();
    const QRectF area(0, 0, paper.width(), paper.height() - m_settings.PageNumberBottomTwips());
    painter.save();
    painter.setFont(faceFont(m_settings.FontName, m_settings.BodyTwips()));
    painter.setPen(Qt::black);
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
                     QStringLiteral("- %1 -").arg(page));
    painter.restore();
}

void PageLayout::DrawPreviewNote(QPainter &painter) const
{
    const int gap = PRINTSETTINGS::MmToTwips(kPreviewNoteGapMm);
    const QRectF area = QRectF(QPointF(0, 0), m_settings.PageTwips()).adjusted(gap, gap, -gap, -gap);
    const QFont font = faceFont(m_settings.FontName, m_settings.BodyTwips());
    const QString note = QFontMetricsF(font).elidedText(LoadString(kPreviewNoteId), Qt::ElideRight, area.width());
    painter.save();
    painter.setFont(font);
    painter.setPen(QColor(192, 192, 192));
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, note);
    painter.restore();
}

bool PageLayout::Print(QPrinter &printer, bool preview, const Progress &progress) const
{
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(m_settings.PageSizeId()));
    printer.setPageOrientation(QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    painter.scale(printer.logicalDpiX() / 1440.0, printer.logicalDpiY() / 1440.0);
    for (int page = 1; page <= PageCount(); ++page) {
        if (progress && !progress(page - 1, PageCount())) {
            painter.end();
            return false;
        }
        if (page > 1 && !printer.newPage())
            return false;
        DrawPage(painter, page, preview);
    }
    return painter.end();
}
