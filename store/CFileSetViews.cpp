// The paper set's memory of view modes per file name, and the paper times
// of the status bar.

#include "store/CFileSet.h"

#include "store/StatusInfo.h"

#include <algorithm>

// Keeps one view mode per paper file name, so papers of the same name share it. A paper without a
// name is not remembered. A name already listed has its mode replaced; a new one is appended.
void CFileSet::SetHtmlView(int mode, int index)
{
    const QString name = GetPaperFileName(index);
    if (name.isEmpty())
        return;
    const auto found = std::find_if(m_viewList.begin(), m_viewList.end(),
                                     [&](const HTMLVIEWDATA &view) { return view.FileName == name; });
    if (found != m_viewList.end())
        found->ViewMode = mode;
    else
        m_viewList.append({name, mode});
}

// Gives mode 0 when the paper has no name or no mode was ever set for it.
int CFileSet::GetHtmlView(int index) const
{
    const QString name = GetPaperFileName(index);
    if (name.isEmpty())
        return 0;
    const auto found = std::find_if(m_viewList.cbegin(), m_viewList.cend(),
                                    [&](const HTMLVIEWDATA &view) { return view.FileName == name; });
    return found != m_viewList.cend() ? found->ViewMode : 0;
}

void CFileSet::FormatPaperTimes(QString &created, QString &written) const
{
    // With no current paper both strings are emptied rather than left as they were.
    const FILEDATA *paper = Entry(kCurrent);
    if (!paper) {
        created.clear();
        written.clear();
        return;
    }
    created = StatusInfo::FormatTime(paper->creation);
    written = StatusInfo::FormatTime(paper->lastWrite);
}
