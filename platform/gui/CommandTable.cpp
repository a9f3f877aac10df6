#include "platform/gui/CommandTable.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QWidget>

namespace {

// The text an action shows. A menu adds the first key in a column of its
// own unless the text holds a tab: a text that names that key itself, as
// "下を探す (F3)" does, gets an empty column so the key is not shown twice.
QString shownText(const QString &text, const QList<QKeySequence> &keys)
{
    if (keys.isEmpty() || text.contains(u'\t'))
        return text;
    const QString key = QLatin1Char('(') + keys.first().toString(QKeySequence::NativeText) + QLatin1Char(')');
    return text.endsWith(key) ? text + u'\t' : text;
}

} // namespace

CommandTable::CommandTable(QWidget *window)
    : m_window(window)
{
}

CommandTable::~CommandTable() = default;

void CommandTable::Add(UINT id, Command command)
{
    // Two parts claiming one number is a fault of the program, not of the
    // user: stop at once, in every build, so the first test run shows it.
    if (id == kSeparator || Contains(id))
        qFatal("command %u registered twice", id);
    Entry &entry = m_commands[id];
    entry.command = std::move(command);
    if (entry.action)
        Prepare(entry.action, entry.command);
    // The keys work from the start, whether a menu shows the command or not.
    if (!entry.command.keys.isEmpty() && m_window)
        Action(id);
}

bool CommandTable::IsEnabled(UINT id) const
{
    const auto found = m_commands.find(id);
    if (found == m_commands.end())
        return false;
    const Command &command = found->second.command;
    if (!command.run)
        return false;
    return !command.enabled || command.enabled();
}

bool CommandTable::Run(UINT id)
{
    if (!Contains(id))
        return false;
    if (!IsEnabled(id)) {
        if (m_refused)
            m_refused(id);
        return false;
    }
    // A copy: the command may change the table or end its owner's state.
    const std::function<void()> run = m_commands[id].command.run;
    if (m_before)
        m_before();
    if (run)
        run();
    return true;
}

UINT CommandTable::CommandOfKey(const QKeySequence &key) const
{
    for (const auto &[id, entry] : m_commands) {
        if (entry.command.keys.contains(key))
            return id;
    }
    return 0;
}

QString CommandTable::Text(UINT id) const
{
    const auto found = m_commands.find(id);
    if (found == m_commands.end())
        return {};
    const Command &command = found->second.command;
    return command.textRule ? command.textRule() : command.text;
}

QAction *CommandTable::Action(UINT id)
{
    Entry &entry = m_commands.at(id);
    if (entry.action)
        return entry.action;
    QObject *parent = m_window ? static_cast<QObject *>(m_window) : &m_actions;
    entry.action = new QAction(entry.command.text, parent);
    entry.action->setData(id);
    QObject::connect(entry.action, &QAction::triggered, entry.action, [this, id] { Run(id); });
    Prepare(entry.action, entry.command);
    return entry.action;
}

void CommandTable::Prepare(QAction *action, const Command &command)
{
    action->setText(shownText(command.text, command.keys));
    action->setCheckable(bool(command.checked));
    if (!m_window || command.keys.isEmpty())
        return;
    action->setShortcuts(command.keys);
    action->setShortcutContext(Qt::WindowShortcut);
    m_window->addAction(action);
}

void CommandTable::Update(QAction *action) const
{
    const UINT id = action->data().toUInt();
    const auto found = m_commands.find(id);
    if (found == m_commands.end())
        return;
    const Command &command = found->second.command;
    action->setText(shownText(Text(id), command.keys));
    action->setEnabled(IsEnabled(id));
    if (command.checked)
        action->setChecked(command.checked());
}

void CommandTable::UpdateMenu(QMenu *menu) const
{
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator() && !action->menu())
            Update(action);
    }
}

void CommandTable::FillMenu(QMenu *menu, const QList<MenuItem> &layout)
{
    QActionGroup *group = nullptr;
    for (const MenuItem &item : layout) {
        if (!item.title.isEmpty()) {
            FillMenu(menu->addMenu(item.title), item.items);
            group = nullptr;
            continue;
        }
        if (item.id == kSeparator) {
            menu->addSeparator();
            group = nullptr;
            continue;
        }
        QAction *action = Action(item.id);
        menu->addAction(action);
        if (!m_commands.at(item.id).command.radio) {
            group = nullptr;
            continue;
        }
        if (!group)
            group = new QActionGroup(menu);
        group->addAction(action);
    }
    UpdateMenu(menu);
    // The rules are asked again each time the menu opens. While it is
    // closed (from the start, and once it closes), keys reach the commands
    // whatever the menu showed: Run asks the rule itself. A key disabled by
    // a rule asked before the command could run would stay dead.
    EnableKeys(menu);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] { UpdateMenu(menu); });
    QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] { EnableKeys(menu); });
}

void CommandTable::EnableKeys(QMenu *menu)
{
    for (QAction *action : menu->actions()) {
        if (!action->shortcuts().isEmpty())
            action->setEnabled(true);
    }
}
