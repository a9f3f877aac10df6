#include "printtool/PageLayout.h"

#include "common/StringTable.h"
#include "platform/gui/FontSubstitution.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

namespace {

constexpr int kPreviewNoteId = 61447;
constexpr int kTabStops = 32;
// Past the last stop the edit control's own half-inch stops go on.
constexpr qreal kDefaultTabTwips = 720;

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

} // namespace

PageLayout::PageLayout(const PRINTSETTINGS &settings, const PrintText &text) : m_settings(settings)
{
    BuildDocument(text);
    ApplyTitleFormat();
    Paginate();
}

void PageLayout::BuildDocument(const PrintText &text)
{
    m_document.setUndoRedoEnabled(false);
    m_document.setDocumentMargin(0);
    m_document.setDefaultFont(faceFont(m_settings.FontName, m_settings.BodyTwips()));

    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QList<QTextOption::Tab> tabs;
    for (int k = 1; k <= kTabStops; ++k)
        tabs.append(QTextOption::Tab(qreal(k) * m_settings.TabTwips(), QTextOption::LeftTab));
    option.setTabs(tabs);
    option.setTabStopDistance(kDefaultTabTwips);
    m_document.setDefaultTextOption(option);

    m_document.setPlainText(withParagraphBreaks(text.text));
    const QSize page = m_settings.PageTwips();
    const QMargins margins = m_settings.MarginTwips();
    m_document.setTextWidth(qMax(1, page.width() - margins.left() - margins.right()));

    QTextCursor cursor(&m_document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat lines;
    lines.setLineHeight(qMax(1, m_settings.LineTwips()), QTextBlockFormat::FixedHeight);
    cursor.mergeBlockFormat(lines);

    QTextCharFormat highlight = faceFormat(m_settings.KeikoFont, m_settings.BodyTwips());
    highlight.setFontUnderline(m_settings.KeikoUnder != 0);
    highlight.setForeground(m_settings.KeikoRed ? QColor(255, 0, 0) : QColor(0, 0, 0));
    const int last = m_document.characterCount() - 1;
    for (const HIGHLIGHTSPAN &span : text.spans) {
        const int start = qBound(0, span.start, last);
        const int end = qBound(start, span.end, last);
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(highlight);
    }
}

void PageLayout::ApplyTitleFormat()
{
    // The first line as the body text lays it out: a long first paragraph
    // ends its title at its first wrap.
    // The whole text is laid out first: a layout left half done by a block
    // query does not finish after a change.
    m_document.documentLayout()->documentSize();
    const QTextBlock first = m_document.firstBlock();
    const QTextLayout *layout = first.layout();
    if (layout->lineCount() > 1)
        m_titleEnd = layout->lineAt(1).textStart();
    else if (first.next().isValid())
        m_titleEnd = first.next().position();
    else
        m_titleEnd = m_document.characterCount() - 1;

    const int size = m_settings.TitleBig ? m_settings.TitleTwips() : m_settings.BodyTwips();
    QTextCursor cursor(&m_document);
    cursor.setPosition(m_titleEnd, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(faceFormat(m_settings.FontName, size));
}

void PageLayout::Paginate()
{
    QAbstractTextDocumentLayout *layout = m_document.documentLayout();
    const qreal textEnd = layout->documentSize().height();
    std::vector<int> lineStarts;
    for (QTextBlock block = m_document.firstBlock(); block.isValid(); block = block.next()) {
        const qreal blockTop = layout->blockBoundingRect(block).top();
        const QTextLayout *lines = block.layout();
        // A line of fixed height sits inside its slot; the slots follow
        // one another from the block's top.
        const qreal inset = lines->lineCount() > 0 ? lines->lineAt(0).y() : 0;
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            m_lineTops.push_back(blockTop + line.y() - inset);
            lineStarts.push_back(block.position() + line.textStart());
        }
    }
    const QSize paper = m_settings.PageTwips();
    const QMargins margins = m_settings.MarginTwips();
    const qreal room = paper.height() - margins.top() - margins.bottom();

    Page page;
    for (size_t k = 0; k < m_lineTops.size(); ++k) {
        const qreal bottom = k + 1 < m_lineTops.size() ? m_lineTops[k + 1] : textEnd;
        // A page holds at least one line, however little room it has.
        if (k > 0 && bottom - page.top > room) {
            m_pages.push_back(page);
            page = Page{lineStarts[k], m_lineTops[k], m_lineTops[k]};
        }
        page.end = bottom;
    }
    m_pages.push_back(page);
}

std::vector<int> PageLayout::PageStarts() const
{
    std::vector<int> starts;
    starts.reserve(m_pages.size());
    for (const Page &page : m_pages)
        starts.push_back(page.start);
    return starts;
}

void PageLayout::DrawPage(QPainter &painter, int page, bool preview) const
{
    if (page < 1 || page > PageCount())
        return;
    const Page &p = m_pages[size_t(page - 1)];
    const QMargins margins = m_settings.MarginTwips();

    painter.save();
    painter.translate(margins.left(), margins.top() - p.top);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, p.top, m_document.textWidth(), p.end - p.top);
    context.palette.setColor(QPalette::Text, Qt::black);
    painter.setClipRect(context.clip);
    m_document.documentLayout()->draw(&painter, context);
    painter.restore();

    if (m_settings.PageNum)
        DrawPageNumber(painter, page);
    if (preview)
        DrawPreviewNote(painter);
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
    const QSize paper = m_settings.PageTwips();
    const QFont font = faceFont(m_settings.FontName, m_settings.BodyTwips());
    const QString note = QFontMetricsF(font).elidedText(LoadString(kPreviewNoteId), Qt::ElideRight, paper.width());
    painter.save();
    painter.setFont(font);
    painter.setPen(QColor(192, 192, 192));
    painter.drawText(QRectF(0, 0, paper.width(), paper.height()), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                     note);
    painter.restore();
}

bool PageLayout::Print(QPrinter &printer, bool preview) const
{
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(m_settings.PageSizeId()));
    printer.setPageOrientation(QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    painter.scale(printer.logicalDpiX() / 1440.0, printer.logicalDpiY() / 1440.0);
    for (int page = 1; page <= PageCount(); ++page) {
        if (page > 1 && !printer.newPage())
            return false;
        DrawPage(painter, page, preview);
    }
    return painter.end();
}
