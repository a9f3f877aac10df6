/*
 * Answers the drop road's requests from the main frame. The four set accessors hand back the frame
 * itself, seen as that set. The rest read drag state from the paper list and address box, or
 * forward moves, focus, highlighting and posted notices to the frame.
 */
#include "app/hosts/DropRoadHost.h"

#include "app/boxes/BoxSwitch.h"
#include "app/frame/CMainFrame.h"
#include "app/papers/PaperRoad.h"
#include "panes/CAddressBox.h"
#include "panes/CTopicBox.h"
#include "platform/gui/Prompt.h"
#include "platform/ipc/WindowMessageEvent.h"

CFileSet &DropRoadHost::DropFileSet()
{
    return m_frame;
}

CFolderSet &DropRoadHost::DropFolderSet()
{
    return m_frame;
}

CRecentSet &DropRoadHost::DropRecentSet()
{
    return m_frame;
}

CTagSet &DropRoadHost::DropTagSet()
{
    return m_frame;
}

DateIndex &DropRoadHost::DropDateIndex()
{
    return m_frame.Papers().GetDateIndex();
}

CDropRoadHost::DragOrigin DropRoadHost::CurrentDragOrigin()
{
    // The paper list is checked first, so if it and the address box both report a drag, PaperList
    // wins; neither dragging, or both absent, gives Outside.
    const CBinderCtrl *list = m_frame.PaperList();
    if (list && list->m_draggingOut)
        return DragOrigin::PaperList;
    const CAddressBox *address = m_frame.Panes().addressBox;
    return address && address->IsDragging() ? DragOrigin::AddressStrip : DragOrigin::Outside;
}

bool DropRoadHost::IsRightButtonDrag()
{
    const CBinderCtrl *list = m_frame.PaperList();
    // A right-button drag only counts while the paper list is dragging out; any other drag gives
    // false.
    return list && list->m_draggingOut && list->m_bRightDrag;
}

QList<int> DropRoadHost::DraggedListPapers()
{
    // With no paper list the result is an empty list.
    return m_frame.PaperList() ? m_frame.PaperList()->SelectedPapers() : QList<int>();
}

void DropRoadHost::SaveOpenPaper()
{
    m_frame.Papers().SettleOpenPaper();
}

int DropRoadHost::MovePaperToBox(int box, BOOL copy, BOOL toTrash)
{
    return m_frame.MovePaperToBox(box, copy, toTrash);
}

void DropRoadHost::FocusPaperView()
{
    m_frame.FocusPaperView();
}

void DropRoadHost::HighlightTray(int box)
{
    if (CTopicBox *tabs = m_frame.TabStrip())
        tabs->HighlightTray(box);
}

void DropRoadHost::PostDropSound()
{
    PostWindowMessage(&m_frame, WM_VOPA_PLAYDROPSOUND);
}

void DropRoadHost::PostOwnListChange()
{
    // The flag is set before the message is posted, so it is already in place when the queued
    // handler runs.
    m_frame.Boxes().m_watch.bOwnListChange = 1;
    PostWindowMessage(&m_frame, WM_VOPA_FOLDERCHANGED);
}

void DropRoadHost::ShowMessage(const QString &text)
{
    Prompt::Information(&m_frame, text);
}
