// The frame's side of the store's records: recent papers, records that
// follow moved papers, view modes and the status bar's paper parts.

#include "app/CMainFrame.h"

#include "app/CIVApp.h"
#include "common/StringTable.h"
#include "editors/CEditEx.h"
#include "editors/CWBParent.h"
#include "panes/StatusBar.h"
#include "panes/StatusBarDummyParent.h"
#include "platform/VopaSet.h"
#include "store/StatusInfo.h"

#include <algorithm>

namespace {

constexpr int kRecentSoundId = 61388;

} // namespace

BOOL CMainFrame::OpenRecent(UINT id)
{
    const BOOL opened = CRecentSet::OpenRecent(int(id), [this](const QString &path) { return OpenPath(path, FALSE); });
    if (opened)
        CIVApp::PlaySoundEffect(LoadString(kRecentSoundId));
    return opened;
}

void CMainFrame::FollowMovedPapers(const QList<FileOps::Result> &results, int boxId)
{
    CRecentSet::FollowMovedPapers(results, boxId);
    CTagSet::FollowMovedPapers(results, boxId);
}

BOOL CMainFrame::MovePapers(const QStringList &sources, const QString &folder, int boxId, BOOL copy, BOOL rename)
{
    QList<FileOps::Result> results;
    const BOOL done = MoveOrCopyPapers(sources, {folder}, copy, rename, &results);
    if (!copy)
        FollowMovedPapers(results, boxId);
    return done;
}

void CMainFrame::UpdateStatusInfo(int editorFlag)
{
    if (!m_wndStatusParent)
        return;
    StatusBar *bar = m_wndStatusParent->Bar();
    QString created, written;
    if (!IsNewPaper())
        FormatPaperTimes(created, written);

    if (editorFlag) {
        int line = 0, column = 0;
        if (!IsNewPaper() && m_wndEdit) {
            // From the editor's own line table: no whole-text copy, no
            // layout beyond the caret's paragraph.
            const int caret = m_wndEdit->GetCaret();
            m_wndEdit->LineColFromChar(caret, &line, &column);
            const int start = caret - column;
            const QString before = m_wndEdit->GetTextRange(start, std::min(caret, start + StatusInfo::kLineLimit));
            const bool wideTab = __GetProfileInt(QStringLiteral("Option"), QStringLiteral("WideTab"), 0) != 0;
            column = StatusInfo::CaretColumn(before, wideTab);
        }
        bar->SetPartText(1, StatusInfo::LineColText(line, column), TRUE);
        bar->SetPartText(2, written, TRUE);
        bar->SetPartText(3, StatusInfo::CharsetDisplayName(m_strOpenCharset), TRUE);
        return;
    }
    // The browser: the code remembered for the paper, else its own.
    QString charset;
    const QString path = GetPaperPath(kCurrent);
    if (!GetRememberedCharset(path, charset))
        GetFileCharset(path, charset);
    m_strOpenCharset = charset;
    bar->SetPartText(2, written, FALSE);
    bar->SetPartText(3, StatusInfo::CharsetDisplayName(charset), FALSE);
}
