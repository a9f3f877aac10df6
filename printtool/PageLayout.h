#pragma once

#include "printtool/PRINTSETTINGS.h"
#include "printtool/PrintText.h"

#include <QTextDocument>

#include <vector>

class QPainter;
class QPrinter;

// The pages of one print: the text laid out in twips as the settings of
// section "Print" ask (body and title sizes, exact line spacing, tab stops,
// highlighted spans, margins) and cut into pages line by line: a line goes
// to the next page when its bottom would pass the bottom margin.
class PageLayout
{
public:
    PageLayout(const PRINTSETTINGS &settings, const PrintText &text);

    const PRINTSETTINGS &Settings() const { return m_settings; }
    const QTextDocument &Document() const { return m_document; }

    // Where the first line, which takes the title format, ends.
    int TitleEnd() const { return m_titleEnd; }
    int LineCount() const { return int(m_lineTops.size()); }
    int PageCount() const { return int(m_pages.size()); }
    // The first character of each page (page n at index n - 1).
    std::vector<int> PageStarts() const;

    // Draws page (1-based) in twips of the paper, its top left corner at 0, 0.
    void DrawPage(QPainter &painter, int page, bool preview) const;
    // Draws every page onto the printer, which takes the paper of the
    // settings; false when the printer cannot be painted on.
    bool Print(QPrinter &printer, bool preview) const;

private:
    struct Page
    {
        int start = 0;  // first character
        qreal top = 0;  // of its first line, in the text's twips
        qreal end = 0;  // where its last line ends
    };

    void BuildDocument(const PrintText &text);
    void ApplyTitleFormat();
    void Paginate();
    void DrawPageNumber(QPainter &painter, int page) const;
    void DrawPreviewNote(QPainter &painter) const;

    PRINTSETTINGS m_settings;
    QTextDocument m_document;
    int m_titleEnd = 0;
    std::vector<qreal> m_lineTops;
    std::vector<Page> m_pages;
};
