/*
 * Fills the status bar's parts for the open paper from the frame's panes, files and loader: part 0
 * holds a message, part 1 the caret's line and column, part 2 the last-write time and part 3 the
 * code's display name. Each message remembers the place it was set in (folder, paper path, and
 * whether the folder is there), and UpdateStatusInfo drops it as soon as Place() no longer
 * matches. Every method returns early without a status parent; ShowStatusParts and SetStatusText
 * also return early while the status bar option is off.
 */
#include "app/papers/PaperStatus.h"

#include "app/frame/FrameSettings.h"
#include "app/papers/PaperRoad.h"
#include "editors/CEditEx.h"
#include "panes/StatusBar.h"
#include "panes/StatusBarDummyParent.h"
#include "platform/VopaSet.h"
#include "store/CFileSet.h"
#include "store/StatusInfo.h"

#include <algorithm>

void PaperStatus::UpdateStatusInfo(int editorFlag)
{
    StatusBarDummyParent *parent = m_frame.panes.statusParent;
    if (!parent)
        return;
    StatusBar *bar = parent->Bar();
    CFileSet &files = m_frame.files;
    PaperLoader &loader = m_frame.parts.papers->Loader();
    // Runs before any part is written, so a message from another place is cleared in the same
    // pass; the flag passed matches the editor's four-part layout, as the TRUE/FALSE given to
    // SetPartText below does.
    ClearMessageOfAnotherPlace(editorFlag != 0);
    QString created, written;
    // A new paper has no file, so created and written stay empty and part 2 is blanked.
    if (!files.IsNewPaper())
        files.FormatPaperTimes(created, written);

    if (editorFlag) {
        int line = 0, column = 0;
        CEditEx *editor = m_frame.panes.editor;
        // For a new paper, or with no editor, line and column stay 0.
        if (!files.IsNewPaper() && editor) {
            // From the editor's own line table: no whole-text copy, and no
            // layout beyond the caret's paragraph, so a very large paper
            // never freezes the window for its status.
            const int caret = editor->GetCaret();
            editor->LineColFromChar(caret, &line, &column);
            // The column from LineColFromChar counts characters from the line's start, so caret
            // 120 at column 20 gives start 100.
            const int start = caret - column;
            // At most kLineLimit characters are copied however long the line is; CaretColumn then
            // recomputes the column from them with the tab-width option, replacing the raw
            // character count.
            const QString before = editor->GetTextRange(start, std::min(caret, start + StatusInfo::kLineLimit));
            const bool wideTab = __GetProfileInt(QStringLiteral("Option"), QStringLiteral("WideTab"), 0) != 0;
            column = StatusInfo::CaretColumn(before, wideTab);
        }
        bar->SetPartText(1, StatusInfo::LineColText(line, column), TRUE);
        bar->SetPartText(2, written, TRUE);
        bar->SetPartText(3, StatusInfo::CharsetDisplayName(loader.m_strOpenCharset), TRUE);
        return;
    }
    // The browser: the code remembered for the paper, else its own.
    QString charset;
    const QString path = files.GetPaperPath(CFileSet::kCurrent);
    // A code remembered for the path wins; only without one does the loader read it from the file.
    if (!files.GetRememberedCharset(path, charset))
        loader.GetFileCharset(path, charset);
    // Kept in the loader so that later readers of m_strOpenCharset, such as the character
    // information dialog, see the browser paper's code.
    loader.m_strOpenCharset = charset;
    bar->SetPartText(2, written, FALSE);
    bar->SetPartText(3, StatusInfo::CharsetDisplayName(charset), FALSE);
}

void PaperStatus::ShowStatusParts(bool show)
{
    StatusBarDummyParent *parent = m_frame.panes.statusParent;
    if (!parent || !m_frame.settings.m_bStatusBar)
        return;
    const int editorFlag = m_frame.panes.editor && m_frame.panes.editor->isVisible() ? 1 : 0;
    parent->Bar()->ShowParts(show ? StatusBar::SW_SHOW : StatusBar::SW_HIDE, editorFlag,
                             m_frame.parts.papers->GetViewMode());
}

void PaperStatus::SetStatusText(const QString &text)
{
    StatusBarDummyParent *parent = m_frame.panes.statusParent;
    if (!parent || !m_frame.settings.m_bStatusBar)
        return;
    parent->Bar()->SetPartText(0, text, m_frame.panes.editor && m_frame.panes.editor->isVisible());
    // An empty text leaves no place, so ClearMessageOfAnotherPlace has nothing to clear later.
    m_strMessagePlace = text.isEmpty() ? QString() : Place();
}

QString PaperStatus::Place() const
{
    // A word of a folder that could not be reached goes once it is back.
    const QChar reach = m_frame.files.IsFolderMissing() ? QLatin1Char('-') : QLatin1Char('+');
    // Joined by newlines into one string, so a change in any of the three makes the comparison
    // fail.
    return m_frame.files.GetFolder() + QLatin1Char('\n') + m_frame.files.GetPaperPath(CFileSet::kCurrent)
        + QLatin1Char('\n') + reach;
}

void PaperStatus::ClearMessageOfAnotherPlace(bool fourParts)
{
    if (m_strMessagePlace.isEmpty() || m_strMessagePlace == Place())
        return;
    m_strMessagePlace.clear();
    // statusParent is not checked here; UpdateStatusInfo checks it before calling.
    m_frame.panes.statusParent->Bar()->SetPartText(0, QString(), fourParts);
}
