#pragma once

#include "platform/gui/CommandTable.h"

#include <QList>
#include <QString>

#include <functional>

#include <map>

class QMenu;
class QMenuBar;
class QToolButton;

// The main window's menu bar, laid out from the command table: 紙, 編, 探,
// 箱 and 他, and the paper number at the right end, whose menu goes from
// paper to paper.
class FrameMenus
{
public:
    // Builds the menu bar from the commands the parts added. A held item
    // with a status tip, pointed at, tells its tip (why it is held) through
    // tell.
    void Build(QMenuBar *bar, CommandTable &commands, std::function<void(const QString &)> tell = {});
    // The paper number's text ("New ", "No.3 ").
    void SetPaperNumber(const QString &text);
    QString PaperNumber() const;
    // Every menu of the bar, the paper number's included, submenus first;
    // each filled with its items.
    QList<QMenu *> Menus() const;

private:
    void FillOnFirstOpen(QMenu *menu, QList<CommandTable::MenuItem> layout);
    void Fill(QMenu *menu) const;

    QMenuBar *m_bar = nullptr;
    QToolButton *m_paperNumber = nullptr;
    CommandTable *m_commands = nullptr;
    std::function<void(const QString &)> m_tellHeld;
    // The menus not opened yet, with what they will hold.
    mutable std::map<QMenu *, QList<CommandTable::MenuItem>> m_waiting;
};
