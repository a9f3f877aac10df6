#pragma once

#include "platform/gui/CommandTable.h"

class QMenu;

// Menus of the panes laid out from the frame's command numbers. A number
// the frame's table does not hold is left out, and so is a separator that
// would stand first, last or twice.
namespace PaneMenus {

QList<CommandTable::MenuItem> Available(const CommandTable &commands, const QList<CommandTable::MenuItem> &layout);
void Fill(QMenu *menu, CommandTable &commands, const QList<CommandTable::MenuItem> &layout);

} // namespace PaneMenus
