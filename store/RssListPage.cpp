/*
 * Reads feed items from the text of feed papers and renders a list of them as one HTML page.
 * ReadItems fills a single reused RSSDATA line by line and inserts each finished item into the
 * caller's list by date; BuildPage writes the list in that order below a fixed header.
 */
#include "store/RssListPage.h"

#include <QStringList>

namespace {

void setField(RSSDATA &item, int field, const QString &line)
{
    switch (field) {
    case 0: item.title = line.left(599); break;
    case 1: item.date = line.left(20); break;
    case 2: item.link = line.left(999); break;
    default: item.description = line.left(599); break;
    }
}

void insertByDate(QList<RSSDATA> &items, const RSSDATA &item)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Dates compare as text, so "2004/10/02" precedes "2004/10/01"; an equal date goes after
        // those already there.
        if (items.at(i).date < item.date) {
            items.insert(i, item);
            return;
        }
    }
    items.append(item);
}

} // namespace

void RssListPage::ReadItems(const QString &text, QList<RSSDATA> &items)
{
    // Only CR LF splits lines; a lone LF stays inside a line.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // The break after the last line starts no line of its own.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    RSSDATA item;
    int field = 0;
    for (const QString &line : std::as_const(lines)) {
        // A line starting with a backslash and "r" before field 4 still fills its field before
        // ending the item; the fifth line only ends it. An item cut short by the end of the text
        // is never inserted.
        if (field < 4)
            setField(item, field, line);
        if (field == 4 || line.startsWith(QLatin1String("\\r"))) {
            insertByDate(items, item);
            field = 0;
            continue;
        }
        ++field;
    }
}

QString RssListPage::BuildPage(const QList<RSSDATA> &items)
{
    QString page = QStringLiteral(
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
        "<html>\r\n<head>\r\n\t\t<meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">\r\n"
        "\t<title>Vopa-Rss-List</title>\r\n"
        "\t<link href=\"voparss.css\" rel=\"stylesheet\" media=\"screen\">\r\n"
        "</head>\r\n<body>\r\n"
        "<div id=head>2004/10/01/ 13:20:50 <a href=\"about:relocad\">Update</a></div>\r\n");
    for (const RSSDATA &item : items) {
        page += QStringLiteral("<div id=item><font id=title><a href=\"") + item.link.toHtmlEscaped()
                + QStringLiteral("\">") + item.title + QStringLiteral("</a></font><br>\r\n") + item.description
                + QStringLiteral("[") + item.date + QStringLiteral("]</div>\r\n");
    }
    page += QStringLiteral("\t</body>\r\n</html>\r\n");
    return page;
}
