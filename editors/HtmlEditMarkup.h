#pragma once

#include "platform/gui/CommandTable.h"

#include <QList>
#include <QString>

#include <optional>

// The markup the HTML editing commands put into a page, as pure functions.
// Texts the user typed (a table's caption, a link's address) are escaped,
// so that they stay texts of the page.
namespace HtmlEditMarkup {

// The table of the insert-table command: width in pixels (pixels) or per
// cent (0: none), the first row's cells sharing the width.
QString TableHtml(int columns, int rows, int border, int width, bool pixels, const QString &caption);
// Whether a table of these values may be inserted.
bool IsTableInRange(int columns, int rows, int border);

// Whether the selection's HTML already holds a link: an "<A " tag, or a
// first attribute value that is a "file:" address.
bool HoldsLink(const QString &html);
// html without its "<A ...>" start tags and as many "</A>" end tags.
QString RemoveLinks(QString html);
// The link around the selection's HTML.
QString LinkHtml(const QString &address, const QString &selectionHtml);

// The browser's menu while a page is edited: with a selection the marker,
// clipboard and format commands, without one pasting, selecting and the
// picture.
QList<CommandTable::MenuItem> ContextMenuLayout(bool selection);

// The next font size (1 to 7) from the size the page reports; none when
// it cannot go further that way.
std::optional<int> FontSizeStep(const QString &reported, bool up);

} // namespace HtmlEditMarkup
