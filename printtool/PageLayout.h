#pragma once

#include "printtool/PRINTSETTINGS.h"
#include "printtool/PrintText.h"

#include <QTextDocument>
#include <QTextOption>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;
class QTextLayout;

// The pages of one print: the text with its formats (body and title sizes,
// highlighted spans) laid out in twips as the settings of section "Print"
// ask (exact line spacing, tab stops, margins) and cut into pages line by
// line: a line goes to the next page when its bottom would pass the bottom
// margin.
//
// Every line has the same height, so a line's place is its number times
// that height; each paragraph is laid out on its own and its lines are
// placed by number, never by a position summed over the whole text (the
// text layout's fixed-point positions end near 33.5 million twips, some
// 2,300 pages).
class PageLayout
{
public:
    // Told how much of the work is done (characters laid out, pages
    // drawn); answers false to stop the work.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    PageLayout(const PRINTSETTINGS &settings, const PrintText &text, const Progress &progress = {});
    ~PageLayout();

    const PRINTSETTINGS &Settings() const { return m_settings; }
    // The text with its formats as the pages show it.
    const QTextDocument &Document() const { return m_document; }
    // False when the progress stopped the layout.
    bool IsComplete() const { return m_complete; }

    // Where the first line, which takes the title format, ends.
    int TitleEnd() const { return m_titleEnd; }
    int LineCount() const { return int(m_lineStarts.size()); }
    int PageCount() const;
    // The first character of each page (page n at index n - 1).
    std::vector<int> PageStarts() const;

    // Draws page (1-based) in twips of the paper, its top left corner at 0,
    // 0: the lines of that page and nothing of the next.
    void DrawPage(QPainter &painter, int page, bool preview) const;
    // Draws every page onto the printer, which takes the paper of the
    // settings; false when the printer cannot be painted on or the progress
    // stopped the print.
    bool Print(QPrinter &printer, bool preview, const Progress &progress = {}) const;

private:
    void BuildDocument(const PrintText &text);
    void FindTitleEnd();
    void ApplyTitleFormat();
    bool LayOutParagraphs(const Progress &progress);
    // The paragraph laid out to at most maxLines lines; null when the
    // progress stopped it.
    std::unique_ptr<QTextLayout> LayOutParagraph(const QTextBlock &block, int maxLines, const Progress &progress) const;
    void DrawLine(QPainter &painter, int line, qreal baseline) const;
    void DrawPageNumber(QPainter &painter, int page) const;
    void DrawPreviewNote(QPainter &painter) const;

    PRINTSETTINGS m_settings;
    QTextDocument m_document;
    QTextOption m_option;
    qreal m_textWidth = 1;
    int m_lineTwips = 1;
    int m_linesPerPage = 1;
    int m_titleEnd = 0;
    bool m_complete = true;
    std::vector<std::unique_ptr<QTextLayout>> m_paragraphs;
    std::vector<int> m_firstLines; // each paragraph's first line
    std::vector<int> m_lineStarts; // each line's first character
};
