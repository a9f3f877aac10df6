#include "app/PaperStatus.h"

#include "app/FrameSettings.h"
#include "app/PaperRoad.h"
#include "editors/CEditEx.h"
#include "panes/StatusBar.h"
#include "panes/StatusBarDummyParent.h"
#include "platform/VopaSet.h"
#include "store/CFileSet.h"
#include "store/StatusInfo.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// The caret's line and where that line begins, from the text and the lines
// the editor has laid out so far. Nothing is laid out for it: a very large
// paper is laid out in slices while the window stays usable, and until a
// hard line is laid out it counts as one line.
void caretLine(const CEditEx &editor, int caret, int &line, int &lineStart)
{
    const int hardLine = editor.HardLineFromChar(caret);
    lineStart = editor.HardLineStart(hardLine);
    const QTextBlock block = editor.document()->findBlockByNumber(hardLine);
    if (!block.isValid()) {
        line = hardLine;
        return;
    }
    line = block.firstLineNumber();
    const QTextLayout *layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return;
    const QTextLine textLine = layout->lineForTextPosition(caret - lineStart);
    if (!textLine.isValid())
        return;
    line += textLine.lineNumber();
    lineStart += textLine.textStart();
}

} // namespace

void PaperStatus::UpdateStatusInfo(int editorFlag)
{
    StatusBarDummyParent *parent = m_frame.panes.statusParent;
    if (!parent)
        return;
    StatusBar *bar = parent->Bar();
    CFileSet &files = m_frame.files;
    PaperLoader &loader = m_frame.parts.papers->Loader();
    QString created, written;
    if (!files.IsNewPaper())
        files.FormatPaperTimes(created, written);

    if (editorFlag) {
        int line = 0, column = 0;
        CEditEx *editor = m_frame.panes.editor;
        if (!files.IsNewPaper() && editor) {
            const int caret = editor->GetCaret();
            int start = 0;
            caretLine(*editor, caret, line, start);
            const QString before = editor->GetWindowText().mid(start, caret - start);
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
    if (!files.GetRememberedCharset(path, charset))
        loader.GetFileCharset(path, charset);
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
    if (parent && m_frame.settings.m_bStatusBar)
        parent->Bar()->SetPartText(0, text, m_frame.panes.editor && m_frame.panes.editor->isVisible());
}
