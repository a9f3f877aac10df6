/*
 * Answers the box commands, box dialogs, colour host, hint popup and date tree for the CMainFrame.
 * Changes for panes owned elsewhere go out as the frame's signals (box tabs, folder list, slider,
 * colours), and the rest are direct calls.
 */
#include "app/hosts/BoxPanesHost.h"

#include "app/boxes/BoxSwitch.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/ViewCommands.h"
#include "app/hosts/FrameStoreHost.h"
#include "app/papers/PaperRoad.h"
#include "common/FileTime.h"
#include "platform/FileAttributes.h"

#include <QCursor>
#include <QFileDialog>
#include <QGuiApplication>

void BoxPanesHost::LeaveLinkList()
{
    // Only switches when the link list is on, so a second call does nothing.
    if (m_frame.Settings().m_bLinkBoxMode)
        m_frame.ViewActions().SetLinkBoxMode(FALSE);
}

bool BoxPanesHost::IsLinkListShown() const
{
    return m_frame.Settings().m_bLinkBoxMode != 0;
}

bool BoxPanesHost::IsDateView() const
{
    return m_frame.Settings().m_bDateView != 0;
}

void BoxPanesHost::RedrawBoxTabs(int box)
{
    emit m_frame.boxTabsChanged(box);
}

void BoxPanesHost::RefreshFolderList()
{
    emit m_frame.folderListChanged();
}

bool BoxPanesHost::IsAltHeld() const
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

void BoxPanesHost::SlideToCurrentPaper()
{
    emit m_frame.paperSliderToCurrent();
}

void BoxPanesHost::ShowOptionsDialog(int page)
{
    m_frame.ShowOptionsDialog(page);
}

CFolderSet &BoxPanesHost::DialogBoxes()
{
    return m_frame;
}

QString BoxPanesHost::ChooseFolder(QWidget *parent, const QString &title, const QString &start)
{
    return QFileDialog::getExistingDirectory(parent, title, start);
}

void BoxPanesHost::LetGoOfFolder()
{
    // The open paper is settled before the folder watch stops.
    m_frame.Papers().SettleOpenPaper();
    m_frame.Boxes().StopWatchThread();
}

void BoxPanesHost::SelectBox(int index)
{
    // The same four flags on as the box tabs' SelectBox.
    m_frame.SelectBox(index, 1, 1, 1, 1);
}

FileOps::Options BoxPanesHost::FileOptions()
{
    FileOps::Options options;
    // Each confirmation builds a temporary FrameStoreHost over the frame and returns its answer.
    options.confirm = [this](const FileOps::Confirmation &question) {
        return FrameStoreHost(m_frame).ConfirmFileOperation(question);
    };
    return options;
}

void BoxPanesHost::ApplyInterfaceColors(COLORREF big, COLORREF tray, COLORREF tab)
{
    emit m_frame.interfaceColorsChanged(big, tray, tab);
}

bool BoxPanesHost::IsMainWindowActive()
{
    return m_frame.isActiveWindow();
}

QPoint BoxPanesHost::CursorPos()
{
    return QCursor::pos();
}

const DateIndex &BoxPanesHost::TreeDateIndex()
{
    return m_frame.Papers().GetDateIndex();
}

int BoxPanesHost::TreePaperLabel(const QString &path)
{
    // The creation time is made local before ReadLabel receives it.
    const FILETIME created = FileTime::toLocal(FileAttributes::creationTime(path));
    return m_frame.ReadLabel(path, &created);
}

LABELDATA BoxPanesHost::TreeLabelData(int label)
{
    return m_frame.GetLabelData(label);
}

void BoxPanesHost::OpenDatePaper(const QString &path)
{
    m_frame.OpenPath(path, FALSE);
    // -1 redraws the tabs without bringing a box into sight.
    RedrawBoxTabs(-1);
}
