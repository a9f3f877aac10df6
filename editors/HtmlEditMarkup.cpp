/*
 * Builds the markup strings and menu layout that the HTML editing commands use, keeping no state.
 * It covers table markup after a range check, link detection, removal and wrapping on the
 * selection's HTML, the order of the editing context menu, and the font-size step. The link
 * functions work on an upper-cased copy, so tags and schemes match in any case.
 */
#include "editors/HtmlEditMarkup.h"

#include "common/CommandIds.h"

namespace HtmlEditMarkup {

bool IsTableInRange(int columns, int rows, int border)
{
    // Accepts 1 to 15 columns, 1 to 50 rows and a border of 0 to 5.
    return columns >= 1 && columns <= 15 && rows >= 1 && rows <= 50 && border >= 0 && border <= 5;
}

QString TableHtml(int columns, int rows, int border, int width, bool pixels, const QString &caption)
{
    QString html;
    // A pixel width applies even when width is 0. Otherwise a width of 0 leaves out the width
    // attribute.
    if (pixels)
        html = QStringLiteral("<table width = %1 border = %2>\n").arg(width).arg(border);
    else if (width != 0)
        html = QStringLiteral("<table width = %1% border = %2>\n").arg(width).arg(border);
    else
        html = QStringLiteral("<table border = %1>\n").arg(border);
    if (!caption.isEmpty())
        html += QStringLiteral("<caption> %1 </caption>\n").arg(caption.toHtmlEscaped());
    for (int row = 0; row < rows; ++row) {
        html += QStringLiteral("<tr>\n");
        for (int column = 0; column < columns; ++column)
            html += row == 0 ? QStringLiteral("<td width = %1%></td>\n").arg(100 / columns) : QStringLiteral("<td></td>\n");
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n");
    return html;
}

bool HoldsLink(const QString &html)
{
    const QString upper = html.toUpper();
    if (upper.contains(QLatin1String("<A ")))
        return true;
    if (!upper.contains(QLatin1String("FILE:")))
        return false;
    // The first quoted value, when it is a file address.
    const qsizetype quote = upper.indexOf(u'"');
    // Takes the text after the first double quote. With no quote, indexOf gives -1 and the whole
    // string is kept.
    QString rest = upper.mid(quote + 1);
    const qsizetype close = rest.indexOf(u'"', quote);
    if (close >= 0)
        rest.truncate(close);
    else
        rest.clear();
    return rest.startsWith(QLatin1String("FILE:"));
}

QString RemoveLinks(QString html)
{
    QString upper = html.toUpper();
    qsizetype from = 0;
    for (qsizetype tag = upper.indexOf(QLatin1String("<A "), from); tag >= 0;
         tag = upper.indexOf(QLatin1String("<A "), from)) {
        const qsizetype close = upper.indexOf(u'>', tag);
        if (close < 0)
            break;
        // The start tag is cut from both html and its upper-cased copy, so positions found in one
        // stay valid in the other.
        html.remove(tag, close + 1 - tag);
        upper.remove(tag, close + 1 - tag);
        // Each start tag removes the first remaining "</A>" anywhere in the text. With none left,
        // the search resumes where the tag was.
        const qsizetype end = upper.indexOf(QLatin1String("</A>"));
        if (end < 0) {
            from = tag;
            continue;
        }
        html.remove(end, 4);
        upper.remove(end, 4);
        from = end;
    }
    return html;
}

QString LinkHtml(const QString &address, const QString &selectionHtml)
{
    return QStringLiteral("<A HREF = \"") + address.toHtmlEscaped() + QStringLiteral(" \">") + selectionHtml
           + QStringLiteral("</A>");
}

QList<CommandTable::MenuItem> ContextMenuLayout(bool selection)
{
    constexpr UINT kSeparator = CommandTable::kSeparator;
    if (!selection)
        return {ID_EDIT_PASTE, ID_EDIT_SELECT_ALL, ID_INSERT_DATE, kSeparator, ID_EDIT_UNDO, ID_EDIT_REDO, kSeparator,
                ID_INSERT_PICTURE};
    const QList<CommandTable::MenuItem> format = {
        ID_MARKER_PINK, ID_MARKER_BLUE, kSeparator,     ID_BOLD,   ID_ITALIC, ID_UNDERLINE, kSeparator,
        ID_ALIGN_LEFT,  ID_ALIGN_CENTER, ID_ALIGN_RIGHT, kSeparator, ID_INDENT, ID_OUTDENT};
    // The format commands sit in a submenu under their label, between the clipboard commands and
    // clearing.
    return {ID_MARKER,   ID_MARKER_ERASE, kSeparator,    ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_INSERT_DATE,
            {QStringLiteral("書式"), format}, kSeparator, ID_EDIT_CLEAR, kSeparator, ID_EDIT_UNDO, ID_EDIT_REDO};
}

std::optional<int> FontSizeStep(const QString &reported, bool up)
{
    bool ok = false;
    int size = reported.trimmed().toInt(&ok);
    // An unreadable or non-positive size counts as 3. For example, "7" going up gives none, and "
    // 4 " going down gives 3.
    if (!ok || size <= 0)
        size = 3;
    if (up)
        return size >= 7 ? std::nullopt : std::optional<int>(size + 1);
    return size <= 1 ? std::nullopt : std::optional<int>(size - 1);
}

} // namespace HtmlEditMarkup
