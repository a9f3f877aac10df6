#include "app/boxes/PathOpener.h"

#include "app/boxes/BoxSwitch.h"
#include "app/hosts/BoxHost.h"
#include "app/hosts/FrameHost.h"
#include "app/papers/PaperRoad.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "editors/CWBParent.h"
#include "platform/gui/Prompt.h"
#include "store/BoxChoice.h"
#include "store/BoxFolderRules.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"
#include "store/FileFailure.h"

#include <QFileInfo>

PathOpener::PathOpener(const FrameContext &frame, BoxHost &host)
    : m_frame(frame)
    , m_host(host)
{
}

void PathOpener::Tell(const QString &text) const
{
    // The road's notices do not wait: another program may be waiting for
    // the frame to take the path it sent.
    Prompt::Open(m_frame.host.Window(), Prompt::InformationIcon, text, {}, [] {});
}

BOOL PathOpener::Missing(const QString &path)
{
    if (!m_host.IsDateView())
        Tell(FileFailure::NotFound(path));
    return FALSE;
}

BOOL PathOpener::OpenPath(const QString &pathIn, BOOL bAsNewBox)
{
    PaperRoad &papers = *m_frame.parts.papers;
    BoxSwitch &boxSwitch = *m_frame.parts.boxes;
    // What was typed into the paper shown, a composition too, is its own
    // before a path from elsewhere (a second start's) takes the window.
    if (!papers.MayLeavePaper())
        return TRUE;
    if (papers.LeaveBrowserView(DEFERREDACTION::OpenPath)) {
        DEFERREDACTION &pending = papers.PendingAction();
        pending.szPath1 = pathIn;
        pending.nArg1 = bAsNewBox;
        return TRUE;
    }
    if (pathIn.isEmpty())
        return FALSE; // nothing was asked for
    const QString path = BoxFolderRules::Normalized(QFileInfo(pathIn).absoluteFilePath());
    const QFileInfo info(path);
    const bool isFolder = info.isDir();
    if (isFolder) {
        m_frame.files.SaveAttachmentList();
    } else if (!info.exists() && !CFileSet::IsDateTitle(info.completeBaseName(), QLatin1Char('.') + info.suffix())) {
        // What is typed next needs a box that keeps it: a start has no box
        // yet, and the current one may have lost its folder.
        const CTopic *current = m_frame.boxes.GetTopic(CFileSet::kCurrent);
        if (!current || !QFileInfo(current->GetCurrentPath()).isDir())
            boxSwitch.SelectBox(FirstBoxWithFolder(), 0, 1, 1, 1);
        return Missing(path);
    }
    const QString folder = isFolder ? path : info.path();
    const QString name = BoxFolderRules::BoxNameOf(folder);
    const BoxChoice choice = BoxChoice::Choose(m_frame.boxes, folder, !isFolder, isFolder && bAsNewBox);
    CTopic *box = m_frame.boxes.GetTopic(choice.box);
    if (!box) {
        AddAsNewBox(folder, name, isFolder);
    } else if (choice.sub) {
        box->SetCurrentPath(folder);
        box->SetCurrentName(name);
        box->SetSubBoxOpen(1);
        boxSwitch.SelectBox(choice.box, isFolder, 0, 0, 1);
    } else if (box->IsSubBoxOpen() || choice.box != m_frame.boxes.GetCurSel()) {
        boxSwitch.SelectBox(choice.box, isFolder, 0, 1, 1);
    }
    if (isFolder) {
        papers.NewPaper(1, 1);
        return TRUE;
    }
    int index = m_frame.files.FindPaper(path, TRUE);
    if (index < 0) {
        if (info.exists() && m_frame.files.GetLabelFilter() != 0) {
            Tell(LoadString(IDS_HIDDEN_BY_LABEL_FILTER));
            return FALSE;
        }
        // A paper the list leaves out as Windows does (marked hidden or
        // system) opens when it is named: the list holds it while it is
        // open. So does one its box's reading has not reached yet.
        if (info.isFile())
            index = boxSwitch.ListPaper(path);
    }
    if (index < 0) {
        papers.NewPaper(1, 1);
        return Missing(path);
    }
    if (!papers.OpenPaper(index, TRUE, FALSE)) {
        papers.NewPaper(1, 1);
        return FALSE;
    }
    return TRUE;
}

int PathOpener::AddAsNewBox(const QString &folder, const QString &name, bool sound)
{
    CTopic topic;
    CFolderSet::ReadDefaultFormat(topic);
    topic.SetPath(folder);
    topic.SetName(name);
    topic.SetTrayColor(GetPaletteColor(-1));
    topic.SetType(CTopic::Ordinary);
    topic.CreateID(m_frame.boxes);
    topic.SetSort(m_frame.files.GetSortMode());
    const int index = m_frame.boxes.AddTopic(topic);
    m_frame.parts.boxes->SelectBox(index, sound, 0, 1, 1);
    m_host.RedrawBoxTabs(index);
    m_frame.boxes.SaveTopics();
    Tell(LoadString(IDS_FOLDER_ADDED_AS_BOX).replace(QStringLiteral("%s"), name));
    return index;
}

int PathOpener::FirstBoxWithFolder() const
{
    for (int box = 0; box < m_frame.boxes.GetCount(); ++box) {
        if (QFileInfo(m_frame.boxes.GetTopic(box)->GetPath()).isDir())
            return box;
    }
    return 0;
}

bool PathOpener::HasBoxFor(const QString &path) const
{
    for (int box = 0; box < m_frame.boxes.GetCount(); ++box) {
        if (BoxFolderRules::Holds(m_frame.boxes.GetTopic(box)->GetPath(), path))
            return true;
    }
    return false;
}
