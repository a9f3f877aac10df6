/*
 * Turns the paper list's selection into a list of HTML paper paths and writes it to a hand-off
 * file. It then either tells a running link converter about the new list through the converter's
 * window, or starts the converter with a mode switch and the file's path. StartLinkConverter
 * answers a message number for the caller to show, or 0.
 */
#include "app/print/LinkConverterHandOff.h"

#include "common/MarliskList.h"
#include "common/Names.h"
#include "common/Switches.h"
#include "platform/ProgramFolder.h"
#include "platform/ipc/HandOffFile.h"
#include "platform/ipc/IpcClient.h"
#include "store/CFileSet.h"

#include <QProcess>

namespace {

constexpr int kNoHtmlInBoxId = 61353;
constexpr int kNoHtmlSelectedId = 61354;
constexpr int kTransferFailedId = 61355;

QString &program()
{
    // Found on first use; SetProgram replaces it for every later start.
    static QString path = ProgramPath(VopaNames::kMarliskProgram);
    return path;
}

bool isHtmlPaper(CFileSet &files, int index)
{
    return CFileSet::IsHtmlExt(files.GetPaperExt(index), FALSE);
}

} // namespace

void LinkConverterHandOff::SetProgram(const QString &path)
{
    program() = path;
}

QString LinkConverterHandOff::ListPath()
{
    return HandOffFile::path(VopaNames::kMarliskList);
}

QStringList LinkConverterHandOff::SelectedHtmlPapers(CFileSet &files, const Selection &selection)
{
    QList<int> indexes;
    // The whole box comes first and takes every paper. Otherwise a focused list gives its selected
    // rows, and failing that the open paper is used, if there is one.
    if (selection.wholeBox) {
        for (int i = 0; i < files.GetPaperCount(); ++i)
            indexes.append(i);
    } else if (selection.listHasFocus) {
        indexes = selection.selectedPapers;
    } else if (files.GetCurSel() >= 0) {
        indexes.append(files.GetCurSel());
    }
    QStringList paths;
    for (const int index : indexes) {
        if (isHtmlPaper(files, index))
            paths.append(files.GetPaperPath(index));
    }
    return paths;
}

int LinkConverterHandOff::StartLinkConverter(CFileSet &files, bool relative, const Selection &selection)
{
    // No selected row: nothing. The group row alone is a selection without
    // pages, which is said.
    if (!selection.wholeBox && selection.selectedPapers.isEmpty() && !selection.groupRowSelected)
        return 0;
    const QStringList papers = SelectedHtmlPapers(files, selection);
    // Example: a box with no HTML papers answers kNoHtmlInBoxId, and a selection of only text
    // papers answers kNoHtmlSelectedId.
    if (papers.isEmpty())
        return selection.wholeBox ? kNoHtmlInBoxId : kNoHtmlSelectedId;
    const QString list = ListPath();
    // An empty path or a failed create answers kTransferFailedId and starts nothing.
    if (list.isEmpty() || !HandOffFile::create(list, MarliskList::Encode(MarliskList::Join(papers))))
        return kTransferFailedId;
    if (const WindowId running = FindWindow(VopaNames::kMarliskClass)) {
        // wParam carries relative as 1 or 0; no new process is started.
        PostMessage(running, WM_VOPA_CONVLIST, relative ? 1 : 0, 1);
        return 0;
    }
    const QString mode = relative ? VopaSwitches::kMarliskImages : VopaSwitches::kMarliskMark;
    // The start's result is not checked; the answer is 0 either way.
    QProcess::startDetached(program(), {mode, list});
    return 0;
}
