// The editor's commands that need its window: scrolling, the go-to-line
// and reformat dialogs, the character information of the frame, and the
// context menu.

#include "editors/CEditEx.h"

#include "editors/CEditFrame.h"
#include "editors/CEditJumpDlg.h"
#include "editors/CEditReformDlg.h"
#include "platform/gui/Prompt.h"

#include <QContextMenuEvent>
#include <QMenu>

// Registers the editor's scroll, go-to-line, reformat and character-information commands in its
// command table, each with a label, a shortcut where it has one, an enable check and a handler.
// The right-click menu is built from command ids, and the table turns those ids into actions, so
// each item's enabled state and handler come from these registrations. The caret picks the list of
// ids: a selection, a web or mail link under an empty caret, or neither. A text paper also gets
// the marker item.
void CEditEx::RegisterWindowCommands()
{
    CommandTable &table = Commands();
    const auto key = [](QKeyCombination combination) { return QKeySequence(combination); };
    // Shared enable check: going to a line and reformatting are off while the editor is in
    // link-box mode.
    const auto notLinkBox = [this] { return !IsLinkBoxMode(); };
    table.Add(ID_SCROLL_UP, {QStringLiteral("上へスクロール\tAlt+↑"), {key(Qt::CTRL | Qt::Key_Up)}, {}, {}, {},
                             [this] { OnScrollLines(-3); }});
    table.Add(ID_SCROLL_DOWN, {QStringLiteral("下へスクロール\tAlt+↓"), {key(Qt::CTRL | Qt::Key_Down)}, {}, {}, {},
                               [this] { OnScrollLines(3); }});
    table.Add(ID_GO_TO_LINE, {QStringLiteral("指定行へ...\tCtrl+G"), {key(Qt::CTRL | Qt::Key_G)}, notLinkBox, {},
                              {}, [this] { OnGoToLine(); }});
    table.Add(ID_REFORM, {QStringLiteral("整形...\tCtrl+R"), {key(Qt::CTRL | Qt::Key_R)},
                          [this] { return CanEdit() && !IsLinkBoxMode(); }, {}, {}, [this] { OnReform(); }});
    // The frame's character information, offered in the editor's menu.
    table.Add(ID_CHARACTER_INFO, {QStringLiteral("文字情報...\t^I"), {},
                                  [this] { return GetFrame() && GetFrame()->IsFrameCommandEnabled(ID_CHARACTER_INFO); },
                                  {}, {}, [this] { GetFrame()->RunFrameCommand(ID_CHARACTER_INFO); }});
}

void CEditEx::OnScrollLines(int lines)
{
    // With a selection the view only scrolls, and the selection stays where it is even if it
    // leaves the screen.
    if (HasSelection()) {
        LineScroll(lines);
        return;
    }
    // The caret keeps its place on the screen: it takes the character that
    // comes to stand where it was.
    const int caret = GetCaret();
    // The point is taken just below the caret's own screen position before the scroll, so
    // afterwards it names whatever character has come to stand there.
    const QPoint point = PosFromChar(caret) + QPoint(0, 1);
    LineScroll(lines);
    const int pos = CharFromPoint(point.x(), point.y());
    // The caret moves only when another character now stands at the point; at the very top of the
    // text a scroll of -3 moves nothing, and the caret is left alone.
    if (pos != caret)
        SetSel(pos, pos, FALSE);
}

void CEditEx::OnGoToLine()
{
    CEditJumpDlg dialog(this);
    // Only an accepted dialog moves the caret, to the line read from the dialog after it closes.
    if (Prompt::Run(dialog) == QDialog::Accepted)
        GoToLine(dialog.m_nLine);
}

void CEditEx::OnReform()
{
    CEditReformDlg dialog(this, this);
    // The dialog's result is not checked: the view is redrawn whatever the dialog, which is handed
    // this editor, did.
    Prompt::Run(dialog);
    Redraw();
}

void CEditEx::contextMenuEvent(QContextMenuEvent *e)
{
    ShowContextMenu(e->globalPos());
}

void CEditEx::ShowContextMenu(const QPoint &globalPos)
{
    using Item = CommandTable::MenuItem;
    constexpr UINT kSeparator = CommandTable::kSeparator;
    // Undo, redo, reformat and character information end both the link menu and the plain menu.
    const QList<Item> tail = {kSeparator, ID_EDIT_UNDO, ID_EDIT_REDO, kSeparator, ID_REFORM, ID_CHARACTER_INFO};
    QList<Item> items;
    // Index where the marker item and its separator go: the top of the menu, or just after the
    // open-link item and its separator when on a link.
    int markerAt = 0;
    bool onLink = false;
    int s, e;
    GetSel(s, e);
    URLRANGE url;
    // A selection gets the editing items; otherwise the empty caret at s decides whether the link
    // menu is shown.
    if (s != e) {
        items = {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_INSERT_DATE, kSeparator, ID_EDIT_CLEAR,
                 kSeparator,  ID_REFORM,   ID_CHARACTER_INFO};
    } else if (UrlRangeAt(s, &url)) {
        // The link's text and kind are kept for the open-link command that the menu may run later.
        m_strLinkUnderCaret = GetTextRange(url.nStart, url.nEnd);
        m_bLinkUnderCaretIsMail = url.bMail;
        items = QList<Item>{ID_OPEN_URL, kSeparator, ID_EDIT_PASTE, ID_EDIT_SELECT_ALL, ID_INSERT_DATE} + tail;
        markerAt = 2;
        onLink = true;
    } else {
        items = QList<Item>{ID_EDIT_PASTE, ID_EDIT_SELECT_ALL, ID_INSERT_DATE} + tail;
    }
    if (IsTextPaper()) {
        // Both inserts use the same index, so the marker item comes first and its separator
        // follows; on a link the menu starts with open-link, separator, marker, separator.
        items.insert(markerAt, kSeparator);
        items.insert(markerAt, ID_MARKER);
    }
    QMenu menu(this);
    Commands().FillMenu(&menu, items);
    if (onLink)
        menu.setDefaultAction(Commands().Action(ID_OPEN_URL));
    menu.exec(globalPos);
}
