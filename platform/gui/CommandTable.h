#pragma once

#include "common/WinTypes.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <map>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The commands of a window by number: each one entry with its menu text,
// keys, rules and action. Every road to a command (menu, key, tool box,
// button, message) runs it through Run, which looks it up, asks its rule and
// then runs it; menus are laid out from lists of numbers and ask the rules
// each time they open. Each part of a window adds its own commands.
class CommandTable
{
public:
    struct Command
    {
        QString text;                      // as menus show it
        QList<QKeySequence> keys;          // menus show the first
        std::function<bool()> enabled;     // empty: always enabled
        std::function<bool()> checked;     // empty: never marked
        std::function<QString()> textRule; // empty: text as it is
        std::function<void()> run;
        bool radio = false; // its mark is one of a group's (neighbours in a menu)
    };

    // One item of a menu layout: a command, a separator (kSeparator) or a
    // submenu with its title and items.
    struct MenuItem
    {
        MenuItem(UINT command) : id(command) {}
        MenuItem(QString submenu, QList<MenuItem> submenuItems)
            : title(std::move(submenu)), items(std::move(submenuItems))
        {
        }
        UINT id = 0;
        QString title;
        QList<MenuItem> items;
    };
    static constexpr UINT kSeparator = 0;

    // window: where the commands' keys work, wherever the focus is in it.
    // A table without one answers CommandOfKey for its owner's key handling.
    explicit CommandTable(QWidget *window = nullptr);
    ~CommandTable();
    CommandTable(const CommandTable &) = delete;
    CommandTable &operator=(const CommandTable &) = delete;

    // Each number is added once.
    void Add(UINT id, Command command);
    bool Contains(UINT id) const { return m_commands.count(id) != 0; }
    // False for a number the table does not hold.
    bool IsEnabled(UINT id) const;
    // False when the table does not hold id or its rule refuses it; a
    // refused command is reported to the refusal handler.
    bool Run(UINT id);
    void SetRefusal(std::function<void(UINT id)> refused) { m_refused = std::move(refused); }
    // What runs first whenever a command's rule lets it run, whatever the
    // road (the owner's open input-method composition is committed there,
    // before the command reads the caret).
    void SetBeforeRun(std::function<void()> before) { m_before = std::move(before); }
    // The command of a key; 0 when none.
    UINT CommandOfKey(const QKeySequence &key) const;
    // The text as menus show it now.
    QString Text(UINT id) const;

    // Adds the layout's items to menu.
    void FillMenu(QMenu *menu, const QList<MenuItem> &layout);
    // The command's one action, shared by every menu that shows it.
    QAction *Action(UINT id);
    // The action's text, enabled state and mark by the command's rules.
    void Update(QAction *action) const;
    // Update for every command item of menu.
    void UpdateMenu(QMenu *menu) const;

private:
    struct Entry
    {
        Command command;
        QAction *action = nullptr;
    };
    // The keyed items of a closed menu take their keys; Run asks the rule.
    static void EnableKeys(QMenu *menu);
    // The action's text, mark and keys as command names them.
    void Prepare(QAction *action, const Command &command);

    QWidget *const m_window;
    // The parent of the actions of a table without a window.
    QObject m_actions;
    std::map<UINT, Entry> m_commands;
    std::function<void(UINT)> m_refused;
    std::function<void()> m_before;
};
