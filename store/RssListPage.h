#pragma once

#include <QList>
#include <QString>

// One feed item.
struct RSSDATA
{
    QString title;
    QString date;
    QString link;
    QString description;
};

// The feed list page "rsslist.html": the items of the box's feed papers
// (".dat"), newest first, as one page.
class RssListPage
{
public:
    // A feed paper's decoded text: five lines per item (title, date, link,
    // description, separator); a line that begins with a backslash and "r"
    // also ends an item. Each item starts from the one before it, so
    // fields it does not reach keep that one's text. Items are put before
    // the first item of items whose date is lower, as text.
    static void ReadItems(const QString &text, QList<RSSDATA> &items);
    // The page, declared UTF-8. Titles and descriptions go in as the feed
    // wrote them (they may hold markup); the link is escaped for its
    // attribute, so that it cannot end it.
    static QString BuildPage(const QList<RSSDATA> &items);
};
