/*
 * Registers the find and replace commands in a CommandTable and owns the single find dialog
 * through a QPointer, which reads null once the dialog object is deleted. Ctrl+F and Ctrl+H both
 * go through ShowFindDialog, which replaces any earlier dialog with a new one. The F3 and Shift+F3
 * commands keep no search state of their own: their enabled state, menu text and action are all
 * read from whatever dialog m_dialog holds when the table asks.
 */
#include "app/find/FindCommands.h"

#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "editors/CFindDlg.h"
#include "editors/FindHost.h"
#include "platform/gui/MessageBeep.h"

#include <QKeySequence>

namespace {

// A menu text of the table without its key, which the menu shows itself.
QString menuText(int stringId)
{
    // Keeps only the part before the first tab, trimmed; for example "Next\tF3" gives "Next",
    // because the menu shows the key binding itself.
    return LoadString(stringId).section(u'\t', 0, 0).trimmed();
}

} // namespace

FindCommands::FindCommands(FindHost &host)
    : m_host(host)
{
}

FindCommands::~FindCommands()
{
    // Deleting through a QPointer that has already gone null deletes nothing, so a dialog
    // destroyed earlier by DestroyDialog is not freed twice.
    delete m_dialog;
}

void FindCommands::RegisterCommands(CommandTable &commands)
{
    CommandTable::Command find;
    find.text = QStringLiteral("探す...");
    find.keys = {QKeySequence(Qt::CTRL | Qt::Key_F)};
    find.run = [this] { OnFind(); };
    commands.Add(ID_FIND, find);

    CommandTable::Command replace;
    replace.text = QStringLiteral("置き換え...");
    replace.keys = {QKeySequence(Qt::CTRL | Qt::Key_H)};
    replace.run = [this] { OnReplace(); };
    commands.Add(ID_REPLACE, replace);

    // Builds both repeat commands from one template; down selects the key, the string ids and
    // which dialog method runs.
    const auto again = [this](bool down) {
        CommandTable::Command command;
        command.keys = {down ? QKeySequence(Qt::Key_F3) : QKeySequence(Qt::SHIFT | Qt::Key_F3)};
        command.enabled = [this] { return m_dialog && m_dialog->HasFindText(); };
        command.textRule = [this, down] {
            // With no dialog or no search text yet, the text comes from the plain item string with
            // its first character dropped.
            if (!m_dialog || !m_dialog->HasFindText())
                return LoadString(down ? IDS_FIND_NEXT_ITEM : IDS_FIND_PREVIOUS_ITEM).mid(1);
            if (m_dialog->LastWasReplace())
                return menuText(down ? IDS_CONTINUE_REPLACE_DOWN : IDS_CONTINUE_REPLACE_UP);
            return menuText(down ? IDS_CONTINUE_FIND_DOWN : IDS_CONTINUE_FIND_UP);
        };
        // The text is evaluated once here for the first display; afterwards textRule gives the
        // current text.
        command.text = command.textRule();
        command.run = [this, down] {
            if (!m_dialog) {
                MessageBeep();
                return;
            }
            down ? m_dialog->OnFindNextCommand() : m_dialog->OnFindPreviousCommand();
        };
        return command;
    };
    commands.Add(ID_EDIT_FIND_NEXT, again(true));
    commands.Add(ID_EDIT_FIND_PREVIOUS, again(false));
}

bool FindCommands::ShowFindDialog()
{
    // Link box mode is left even when the call then refuses to open the dialog.
    m_host.LeaveLinkBoxMode();
    if (m_dialog && m_dialog->IsResultMode()) {
        MessageBeep();
        return false;
    }
    // Every find or replace starts from a fresh dialog.
    delete m_dialog;
    m_dialog = new CFindDlg(&m_host);
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
    return true;
}

void FindCommands::OnFind()
{
    ShowFindDialog();
}

void FindCommands::OnReplace()
{
    // The replace layout is applied only to a newly made dialog; when the refusal beeps, the
    // dialog on screen is left untouched.
    if (!ShowFindDialog())
        return;
    m_dialog->SetReplaceLayout();
    m_dialog->update();
}
