#include "app/frame/FrameMenus.h"

#include "app/boxes/ListCommands.h"
#include "app/editing/CharsetCommands.h"
#include "app/frame/ViewSwitch.h"
#include "app/frame/WindowState.h"
#include "app/outside/OutsideLinks.h"
#include "app/papers/PaperCommands.h"
#include "app/papers/RecentMenu.h"
#include "app/print/PrintCommands.h"
#include "common/CommandIds.h"

#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QToolTip>
#include <QShortcut>
#include <QToolButton>

namespace {

using Item = CommandTable::MenuItem;
constexpr UINT kSeparator = CommandTable::kSeparator;

QList<Item> paperMenu()
{
    return PaperCommands::OpenMenuLayout()
        + QList<Item>{kSeparator, {QStringLiteral("最近使った紙"),
                                   RecentMenu::MenuLayout() + QList<Item>{kSeparator, ID_DELETE_RECENT_HISTORY}},
                      kSeparator, {QStringLiteral("並べ方"), ListCommands::SortMenuLayout()},
                      {QStringLiteral("重要度で絞り込む"), ListCommands::FilterMenuLayout()}, kSeparator}
        + PaperCommands::PaperMenuLayout() + QList<Item>{kSeparator} + CharsetCommands::MenuLayout()
        + QList<Item>{kSeparator} + PrintCommands::PaperMenuLayout();
}

QList<Item> editMenu()
{
    return {ID_EDIT_UNDO,      ID_EDIT_REDO,   kSeparator,         ID_EDIT_CUT,     ID_EDIT_COPY,  ID_EDIT_PASTE,
            ID_EDIT_SELECT_ALL, kSeparator,    ID_SELECT_HEADING,  ID_INSERT_DATE,  ID_MARKER,     ID_REFORM,
            ID_CHARACTER_INFO, kSeparator,     ID_ADD_TAG,         ID_LABEL_MENU,   ID_LABEL_DIALOG, kSeparator,
            {QStringLiteral("編集方法\tF5"), ViewSwitch::MenuLayout()}};
}

QList<Item> searchMenu()
{
    return {ID_FIND, ID_REPLACE, ID_EDIT_FIND_NEXT, ID_EDIT_FIND_PREVIOUS, ID_DELETE_FIND_HISTORY, kSeparator,
            ID_PAPER_BEFORE};
}

QList<Item> boxMenu()
{
    return {ID_NEW_BOX,      ID_BOX_FORMAT,  ID_REMOVE_BOX,   kSeparator,      ID_NEXT_BOX,
            ID_OPEN_FOLDER,  ID_UP_ONE_LEVEL, ID_NEW_SUB_BOX, ID_MAKE_SUB_BOX, kSeparator,
            ID_NEWEST_PAPER, ID_TAKE_INTO_BOX, ID_SCHEDULE_BOX, ID_EMPTY_TRASH};
}

QList<Item> otherMenu()
{
    return QList<Item>{ID_TOGGLE_LIST,
                       ID_STATUS_BAR,
                       {QStringLiteral("ファイルリンク"), ListCommands::AttachMenuLayout()},
                       {QStringLiteral("セキュリティゾーン"), {ID_CONVERT_SELECTED, ID_CONVERT_BOX}},
                       kSeparator,
                       ID_BACKUP_BROWSER,
                       ID_INTERFACE_COLORS,
                       kSeparator,
                       ID_CAPTURE_OPTIONS,
                       ID_DATE_OPTIONS,
                       ID_OPTIONS,
                       kSeparator}
        + OutsideLinks::MenuLayout() + WindowState::MenuLayout();
}

// The paper number's menu: from paper to paper, and the focus.
QList<Item> paperNumberMenu()
{
    return {ID_PREVIOUS_PAPER, ID_NEXT_PAPER, ID_UP_ONE_LEVEL, kSeparator,     ID_GO_TO_START,
            ID_GO_TO_END,      ID_GO_TO_LINE, kSeparator,      ID_FOCUS_SWITCH};
}

// A menu whose held items say why when pointed at, in the status bar and as
// a tip: a menu tells the status tip of an enabled item only.
class HeldItemTips : public QObject
{
public:
    HeldItemTips(QMenu *menu, std::function<void(const QString &)> tell)
        : QObject(menu), m_menu(menu), m_tell(std::move(tell))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const QAction *item = m_menu->actionAt(mouse->position().toPoint());
            if (item && !item->isEnabled() && !item->statusTip().isEmpty()) {
                m_tell(item->statusTip());
                // Seen where the status bar is hidden too.
                QToolTip::showText(mouse->globalPosition().toPoint(), item->statusTip(), m_menu);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMenu *m_menu;
    std::function<void(const QString &)> m_tell;
};

// The bar's look: the title the keys (Alt) or the pointer have reached is
// lit, not only while its menu is open, as the style draws it.
class BarStyle : public QProxyStyle
{
public:
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (element != CE_MenuBarItem || !item || !(item->state & State_Selected)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionMenuItem lit = *item;
        lit.state |= State_Sunken;
        QProxyStyle::drawControl(element, &lit, painter, widget);
    }
};

void collectMenus(QMenu *menu, QList<QMenu *> &menus)
{
    for (QAction *action : menu->actions()) {
        if (action->menu())
            collectMenus(action->menu(), menus);
    }
    menus.append(menu);
}

} // namespace

void FrameMenus::Build(QMenuBar *bar, CommandTable &commands, std::function<void(const QString &)> tell)
{
    m_bar = bar;
    m_commands = &commands;
    m_tellHeld = std::move(tell);
    FillOnFirstOpen(bar->addMenu(QStringLiteral("&紙")), paperMenu());
    FillOnFirstOpen(bar->addMenu(QStringLiteral("&編")), editMenu());
    FillOnFirstOpen(bar->addMenu(QStringLiteral("&探")), searchMenu());
    FillOnFirstOpen(bar->addMenu(QStringLiteral("&箱")), boxMenu());
    FillOnFirstOpen(bar->addMenu(QStringLiteral("&他")), otherMenu());

    // The paper number stands at the right end of the bar.
    m_paperNumber = new QToolButton(bar);
    m_paperNumber->setObjectName(QStringLiteral("PaperNumber"));
    m_paperNumber->setAutoRaise(true);
    m_paperNumber->setPopupMode(QToolButton::InstantPopup);
    auto *numberMenu = new QMenu(m_paperNumber);
    FillOnFirstOpen(numberMenu, paperNumberMenu());
    m_paperNumber->setMenu(numberMenu);
    bar->setCornerWidget(m_paperNumber, Qt::TopRightCorner);
    SetPaperNumber(WindowState::PaperNumberText(true, -1));

    // F10 opens the first menu, as on the desktop; the arrow keys go on from
    // there. Alt alone reaches the bar through the style's own handling.
    auto *style = new BarStyle;
    style->setParent(bar);
    bar->setStyle(style);
    new QShortcut(QKeySequence(Qt::Key_F10), bar, [bar] {
        if (QAction *first = bar->actions().value(0))
            bar->setActiveAction(first);
    });
}

void FrameMenus::FillOnFirstOpen(QMenu *menu, QList<CommandTable::MenuItem> layout)
{
    // The first frame shows only the bar's titles, and the commands' keys
    // work without their menus: the items are made when a menu first opens.
    m_waiting.emplace(menu, std::move(layout));
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] { Fill(menu); }, Qt::SingleShotConnection);
    if (m_tellHeld)
        menu->installEventFilter(new HeldItemTips(menu, m_tellHeld));
}

void FrameMenus::Fill(QMenu *menu) const
{
    const auto waiting = m_waiting.find(menu);
    if (waiting == m_waiting.end())
        return;
    const QList<CommandTable::MenuItem> layout = std::move(waiting->second);
    m_waiting.erase(waiting);
    m_commands->FillMenu(menu, layout);
    // The menu is opening: the table asks the rules at each later opening,
    // and its filling left the keyed items enabled for their keys.
    m_commands->UpdateMenu(menu);
}

void FrameMenus::SetPaperNumber(const QString &text)
{
    if (!m_paperNumber)
        return;
    m_paperNumber->setText(text);
    // The bar places its corner once, at the width of the text it had then:
    // a longer number is placed again, or its first letters would be cut.
    if (m_paperNumber->width() < m_paperNumber->sizeHint().width())
        m_bar->setCornerWidget(m_paperNumber, Qt::TopRightCorner);
}

QString FrameMenus::PaperNumber() const
{
    return m_paperNumber ? m_paperNumber->text() : QString();
}

QList<QMenu *> FrameMenus::Menus() const
{
    QList<QMenu *> menus;
    if (!m_bar)
        return menus;
    while (!m_waiting.empty())
        Fill(m_waiting.begin()->first);
    for (QAction *top : m_bar->actions()) {
        if (top->menu())
            collectMenus(top->menu(), menus);
    }
    if (m_paperNumber)
        collectMenus(m_paperNumber->menu(), menus);
    return menus;
}
