/*
 * Cuts a menu layout down to the commands the table holds before the table builds the menu.
 */
#include "panes/PaneMenus.h"

#include <QMenu>

namespace PaneMenus {

QList<CommandTable::MenuItem> Available(const CommandTable &commands, const QList<CommandTable::MenuItem> &layout)
{
    QList<CommandTable::MenuItem> items;
    for (const CommandTable::MenuItem &item : layout) {
        // A submenu is kept only when something inside it remains; its own id is not checked.
        if (!item.title.isEmpty()) {
            const QList<CommandTable::MenuItem> inner = Available(commands, item.items);
            if (!inner.isEmpty())
                items.append(CommandTable::MenuItem(item.title, inner));
            continue;
        }
        if (item.id == CommandTable::kSeparator) {
            // A separator is dropped when it would follow another one or open the list. Example:
            // [sep, A missing, sep, B, sep] becomes [B, sep] here and [B] after the trailing trim.
            if (!items.isEmpty() && items.last().title.isEmpty() && items.last().id == CommandTable::kSeparator)
                continue;
            // A separator right after a submenu is kept, because the submenu's title is not empty.
            if (!items.isEmpty())
                items.append(item);
            continue;
        }
        if (commands.Contains(item.id))
            items.append(item);
    }
    // Trailing separators are removed last, since later items may all have been dropped.
    while (!items.isEmpty() && items.last().title.isEmpty() && items.last().id == CommandTable::kSeparator)
        items.removeLast();
    return items;
}

void Fill(QMenu *menu, CommandTable &commands, const QList<CommandTable::MenuItem> &layout)
{
    commands.FillMenu(menu, Available(commands, layout));
}

} // namespace PaneMenus
