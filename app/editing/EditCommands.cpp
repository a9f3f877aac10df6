/*
 * Fills the frame's command table with editing commands that choose their target each time they
 * are asked. AddRouted joins the editor's command of the same id with a page rule and action,
 * testing InEditor on every enable check, text request and run. Undo through select all go to the
 * page's own edit commands. The others go to page helpers, or to the rename command of the shared
 * table, and editor-only commands get no page side.
 */
#include "app/editing/EditCommands.h"

#include "app/frame/FrameSettings.h"
#include "app/papers/PaperRoad.h"
#include "common/CommandIds.h"
#include "editors/CEditEx.h"
#include "editors/CWBParent.h"
#include "editors/IWebBrowser.h"
#include "editors/IHtmlEditing.h"
#include "platform/gui/MessageBeep.h"

EditCommands::EditCommands(const FrameContext &frame, CommandTable &commands)
    : m_frame(frame)
    , m_commands(commands)
{
}

bool EditCommands::InEditor() const
{
    return m_frame.parts.papers->GetViewMode() == 2;
}

IWebBrowser *EditCommands::Browser() const
{
    // With no main host, or no browser in it, Browser, Html and PageComplete give null or false.
    return m_frame.panes.mainHost ? m_frame.panes.mainHost->GetBrowser() : nullptr;
}

IHtmlEditing *EditCommands::Html() const
{
    IWebBrowser *browser = Browser();
    return browser ? browser->Editing() : nullptr;
}

bool EditCommands::PageComplete() const
{
    const IWebBrowser *browser = Browser();
    // Only READYSTATE_COMPLETE counts as complete.
    return browser && browser->GetReadyState() == IWebBrowser::READYSTATE_COMPLETE;
}

void EditCommands::AddRouted(CommandTable &table, UINT id, QList<QKeySequence> keys, Rule pageRule,
                             Action pageAction, const QString &pageText)
{
    // The editor pointer is taken once, at registration, so it must be set before
    // RegisterCommands.
    CEditEx *editor = m_frame.panes.editor;
    CommandTable::Command command;
    command.text = editor->Commands().Text(id);
    command.keys = std::move(keys);
    command.enabled = [this, editor, id, pageRule] {
        // In the browser, a command with no page rule is disabled.
        return InEditor() ? editor->IsCommandEnabled(id) : pageRule && pageRule();
    };
    command.textRule = [this, editor, id, pageText] {
        // The page's own text is used only in the browser and only when one was given; otherwise
        // the editor's text is used.
        return InEditor() || pageText.isEmpty() ? editor->Commands().Text(id) : pageText;
    };
    command.run = [this, editor, id, pageAction] {
        // In the browser a command with no page action does nothing.
        if (InEditor())
            editor->OnCommand(id);
        else if (pageAction)
            pageAction();
    };
    table.Add(id, command);
}

void EditCommands::AddEditorOnly(CommandTable &table, UINT id)
{
    // The editor's own keys work while it has the focus; the menus show
    // them in the item's text.
    AddRouted(table, id, {}, {}, {});
}

void EditCommands::RegisterCommands(CommandTable &table)
{
    const auto key = [](QKeyCombination combination) { return QKeySequence(combination); };
    const auto pageCommand = [this](int command) { return [this, command] { PageCommand(command); }; };
    AddRouted(table, ID_EDIT_UNDO, {key(Qt::CTRL | Qt::Key_Z)}, PageCommandRule(IHtmlEditing::Undo, true),
              pageCommand(IHtmlEditing::Undo));
    AddRouted(table, ID_EDIT_REDO, {key(Qt::CTRL | Qt::Key_Y)}, PageCommandRule(IHtmlEditing::Redo, true),
              pageCommand(IHtmlEditing::Redo));
    AddRouted(table, ID_EDIT_CUT, {key(Qt::CTRL | Qt::Key_X), key(Qt::SHIFT | Qt::Key_Delete)},
              PageCommandRule(IHtmlEditing::Cut, true), pageCommand(IHtmlEditing::Cut));
    AddRouted(table, ID_EDIT_COPY, {key(Qt::CTRL | Qt::Key_C), key(Qt::CTRL | Qt::Key_Insert)},
              PageCommandRule(IHtmlEditing::Copy, false), pageCommand(IHtmlEditing::Copy));
    AddRouted(table, ID_EDIT_PASTE, {key(Qt::CTRL | Qt::Key_V), key(Qt::SHIFT | Qt::Key_Insert)},
              PageCommandRule(IHtmlEditing::Paste, true), pageCommand(IHtmlEditing::Paste));
    AddRouted(table, ID_EDIT_SELECT_ALL, {key(Qt::CTRL | Qt::Key_A)}, PageCommandRule(IHtmlEditing::SelectAll, false),
              pageCommand(IHtmlEditing::SelectAll));
    AddRouted(table, ID_EDIT_CLEAR, {}, QueryRule(QStringLiteral("Delete")), [this] { DeleteSelection(); });
    // In the browser the heading is the paper's name.
    AddRouted(table, ID_SELECT_HEADING, {}, [this] { return m_commands.IsEnabled(ID_RENAME); },
              [this] { m_commands.Run(ID_RENAME); }, QStringLiteral("名前を変更 (Ctrl+Shift+S)"));
    AddRouted(table, ID_MARKER, {key(Qt::CTRL | Qt::Key_B)}, QueryRule(QStringLiteral("ForeColor")),
              [this] { Marker(QStringLiteral("#ffff00")); }, QStringLiteral("黄色マーカで塗る\tCtrl+B"));
    AddRouted(table, ID_INSERT_DATE, {key(Qt::Key_F8)}, QueryRule(QStringLiteral("Bold")), [this] { InsertDate(); });
    // Go-to-line and reform have keys but no page side, like the editor-only ones.
    AddRouted(table, ID_GO_TO_LINE, {key(Qt::CTRL | Qt::Key_G)}, {}, {});
    AddRouted(table, ID_REFORM, {key(Qt::CTRL | Qt::Key_R)}, {}, {});
    for (const UINT id : {ID_GO_TO_START, ID_GO_TO_END, ID_SCROLL_UP, ID_SCROLL_DOWN, ID_WORD_FORWARD, ID_WORD_BACK,
                          ID_OPEN_URL})
        AddEditorOnly(table, id);
    // The commands only the page has are added last, after all routed ones.
    RegisterPageCommands(table);
}
