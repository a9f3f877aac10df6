/*
 * Builds a fake frame for pane tests. One object implements the hosts of the paper list, drop
 * road, box tabs, ancestor-box strip and list dock over a single real store rooted in a temporary
 * folder. The constructor gives each frame its own settings file. It registers one current box
 * over the folder itself and links the file, recent and tag sets to the box set. Tests create
 * papers and folders on disk, call Scan so the file set rereads the folder, and only then build
 * panes. Calls such as SetSortMode, SelectBox and SetLabelFilter change the real store as well as
 * being recorded, so panes read back what they asked for. ShowPaperList runs scan, build, show and
 * fill in that order.
 */
#pragma once

#include "common/FileTime.h"
#include "panes/CBinderCtrl.h"
#include "panes/CBinderFrame.h"
#include "panes/CDropRoadHost.h"
#include "panes/CMyDockBarFrame.h"
#include "panes/CRankBoxFrame.h"
#include "panes/CTopicBoxFrame.h"
#include "platform/FileAttributes.h"
#include "platform/VopaSet.h"
#include "platform/gui/CommandTable.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CRecentSet.h"
#include "store/CTagSet.h"
#include "store/CTopic.h"
#include "store/DateIndex.h"

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

// Texts in test messages as the user would read them.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// A frame with a real store over a temporary box folder ("box", current),
// recording what the panes ask of it. It answers every pane's host: the
// paper list, the drop road, the box tabs, the ancestor-box strip and the
// list dock.
class FakeBinderFrame : public CBinderFrame,
                        public CDropRoadHost,
                        public CTopicBoxFrame,
                        public CRankBoxFrame,
                        public CMyDockBarFrame
{
public:
    FakeBinderFrame()
    {
        // Labels fall back to settings keyed by creation time: each test
        // keeps its own.
        VopaSet::useFile(dir.filePath(QStringLiteral("registry.ini")));
        // The box over the temporary folder itself. It is added first and made current, and AddBox
        // keeps it current afterwards.
        CTopic box;
        box.SetName(QStringLiteral("box"));
        box.SetPath(Folder());
        box.SetID(1000);
        boxes.SetCurSel(boxes.AddTopic(box));
        // The file set is linked to the box set before label definitions load. With label streams
        // off, labels live in the settings file chosen above.
        files.SetFolderSet(&boxes);
        files.UseLabelStreams(false);
        files.LoadLabelDefs();
        recent.SetRecentBoxes(&boxes);
        tags.SetTagBoxes(&boxes);
    }

    QString Folder() const { return dir.path(); }
    // Joins name under the box folder. name may include subfolders.
    QString PathOf(const QString &name) const { return dir.filePath(name); }

    // A paper created and last written at local wall-clock times.
    void AddPaper(const QString &name, const QDateTime &created, const QDateTime &written, qint64 size = 4)
    {
        // Writes size bytes of 'x', so the default makes a 4-byte paper.
        QFile file(PathOf(name));
        // An ASSERT inside this helper only returns from the helper; the calling test goes on
        // unless it checks for a fatal failure.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        file.close();
        // The times are set after the content is written and the file closed, so the write cannot
        // move the last-write time afterwards.
        ASSERT_TRUE(FileAttributes::setCreationTime(file.fileName(), FileTime::fromDateTime(created)));
        ASSERT_TRUE(FileAttributes::setLastWriteTime(file.fileName(), FileTime::fromDateTime(written)));
    }
    // mkpath also creates missing parents, and succeeds when the folder already exists.
    void AddFolder(const QString &name) { ASSERT_TRUE(QDir(Folder()).mkpath(name)); }
    // Papers written on disk reach the file set only through this reload.
    void Scan() { files.Reload(Folder()); }
    // Another box in a folder of the temporary folder; its index.
    int AddBox(const QString &name, int type, int id)
    {
        // The box's folder is created before the topic that points at it is added.
        AddFolder(name);
        CTopic box;
        box.SetName(name);
        box.SetPath(PathOf(name));
        box.SetType(type);
        box.SetID(id);
        boxes.AddTopic(box);
        // A box added in front of the current one moves it along.
        boxes.SetCurSel(FindBox(QStringLiteral("box")));
        return FindBox(name);
    }
    // Linear search by name that returns the first match, or -1 when there is none. With duplicate
    // names, the earlier box is found.
    int FindBox(const QString &name) const
    {
        for (int i = 0; i < boxes.GetCount(); ++i) {
            if (boxes.GetTopic(i)->GetName() == name)
                return i;
        }
        return -1;
    }

    // ---- the paper list
    CFileSet &BinderFileSet() override { return files; }
    CFolderSet &BinderFolderSet() override { return boxes; }
    // Each image index gives a solid 16x16 icon whose red channel is the index, so tests can tell
    // which image was asked for.
    QIcon SmallImage(int image) override
    {
        QPixmap pixmap(16, 16);
        pixmap.fill(QColor(image, 0, 0));
        return QIcon(pixmap);
    }
    void OpenPaper(int index, BOOL fromClick) override { opened.append({index, fromClick}); }
    void OpenPath(const QString &path, BOOL asNewBox) override { openedPaths.append({path, asNewBox}); }
    void OpenWithShell(const QString &path, const QString &) override { shellOpened.append(path); }
    void FocusPaperView() override { ++focusedView; }
    // Recorded and also applied to the file set, so SortMode() reads the new mode back.
    void SetSortMode(int mode) override
    {
        sortModes.append(mode);
        files.SetSortMode(mode);
    }
    void SendCommand(UINT id) override { commands.append(id); }
    void ShowMessage(const QString &text) override { messages.append(text); }
    CDropRoadHost &Drops() override { return *this; }
    // Records the action, always returns 0, and clears *blank only when a pointer is given, so
    // null is accepted.
    int LeaveBrowserView(int action, int *blank) override
    {
        browserLeaves.append(action);
        if (blank)
            *blank = 0;
        return 0;
    }
    void ShowOpenPaperInBrowser() override {}
    void ShowLabelDialog() override { ++labelDialogs; }
    void LabelsChanged(const QString &path) override { labelsChanged.append(path); }
    void RepaintSlider() override {}
    void UpdatePaperNumberMenu() override {}
    void PlaySoundEffect(const QString &name) override { sounds.append(name); }

    // ---- the drop road
    CFileSet &DropFileSet() override { return files; }
    CFolderSet &DropFolderSet() override { return boxes; }
    CRecentSet &DropRecentSet() override { return recent; }
    CTagSet &DropTagSet() override { return tags; }
    DateIndex &DropDateIndex() override { return dates; }
    DragOrigin CurrentDragOrigin() override { return origin; }
    bool IsRightButtonDrag() override { return rightDrag; }
    QList<int> DraggedListPapers() override { return listPapers; }
    void SaveOpenPaper() override { ++openPaperSaves; }
    // Records the target box and the copy flag. The last flag is ignored, and the result is always
    // 1.
    int MovePaperToBox(int box, BOOL copy, BOOL) override
    {
        openPaperMoves.append({box, copy});
        return 1;
    }
    void HighlightTray(int box) override { highlighted.append(box); }
    void PostDropSound() override { ++dropSounds; }
    void PostOwnListChange() override { ++ownChanges; }

    // ---- the box tabs
    CFileSet &TabFileSet() override { return files; }
    CFolderSet &TabFolderSet() override { return boxes; }
    CommandTable &Commands() override { return table; }
    // The tabs' choice moves the real current box, so later store reads follow it.
    void SelectBox(int box) override
    {
        selectedBoxes.append(box);
        boxes.SetCurSel(box);
    }
    // The tab host's OpenPath has no new-box flag. It is logged with 0 into the same list as the
    // paper list's calls.
    void OpenPath(const QString &path) override { openedPaths.append({path, 0}); }
    void RefreshStrip() override { ++stripRefreshes; }
    bool IsDateView() override { return dateView; }
    void LeaveDateView(bool) override { dateView = false; }
    void SetLinkBoxMode(bool on) override { linkModes.append(on); }
    void NewPaper() override { ++newPapers; }
    void BeginSliderDrag() override { ++sliderDrags; }
    void ShowHint(const QString &text) override { hints.append(text); }
    void ShowPaperIndexList(const QPoint &, int) override { ++indexLists; }

    // ---- the ancestor-box strip
    CFileSet &StripFileSet() override { return files; }
    CFolderSet &StripFolderSet() override { return boxes; }
    COLORREF TrayColor() override { return trayColor; }
    // Like the tab selection, but with leaveSubBox it also closes the chosen box's sub-box.
    void SelectBox(int box, BOOL leaveSubBox) override
    {
        selectedBoxes.append(box);
        boxes.SetCurSel(box);
        if (leaveSubBox)
            boxes.GetTopic(box)->SetSubBoxOpen(FALSE);
    }
    void SetStripSize(int height) override { stripSizes.append(height); }
    void RefreshPaperList() override { ++paperListRefreshes; }
    void CommitComposition() override {}
    // Applied to the file set and counted as one paper list reload.
    void SetLabelFilter(int filter) override
    {
        files.SetLabelFilter(filter);
        ++paperListReloads;
    }

    // ---- the list dock
    int SortMode() override { return files.GetSortMode(); }
    bool IsLinkBoxMode() override { return linkBoxMode; }

    // Declared first: members are built in order, so the folder exists before the store members
    // and before the constructor body uses it.
    QTemporaryDir dir;
    CFolderSet boxes;
    CFileSet files;
    CRecentSet recent;
    CTagSet tags;
    // Built over boxes, which is declared above and so is constructed first.
    DateIndex dates{boxes};
    CommandTable table;
    DragOrigin origin = DragOrigin::Outside;
    bool rightDrag = false;
    QList<int> listPapers;
    bool dateView = false;
    bool linkBoxMode = false;
    COLORREF trayColor = 0xA56E3A;

    QList<std::pair<int, int>> opened;
    QList<std::pair<QString, int>> openedPaths;
    QStringList shellOpened;
    int focusedView = 0;
    QList<int> sortModes;
    QList<UINT> commands;
    QStringList messages;
    QList<int> browserLeaves;
    int labelDialogs = 0;
    QStringList labelsChanged;
    QStringList sounds;
    int openPaperSaves = 0;
    QList<std::pair<int, int>> openPaperMoves;
    QList<int> highlighted;
    int dropSounds = 0;
    int ownChanges = 0;
    QList<int> selectedBoxes;
    int stripRefreshes = 0;
    QList<bool> linkModes;
    int newPapers = 0;
    int sliderDrags = 0;
    QStringList hints;
    int indexLists = 0;
    QList<int> stripSizes;
    int paperListRefreshes = 0;
    int paperListReloads = 0;
};

// The paper list of frame's box, read and shown.
inline std::unique_ptr<CBinderCtrl> ShowPaperList(FakeBinderFrame &frame)
{
    frame.Scan();
    // The scan comes before the control is built, so the list starts with the papers on disk. The
    // helper waits until the window is exposed before the first UpdateList.
    auto list = std::make_unique<CBinderCtrl>(&frame);
    list->resize(500, 400);
    list->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    list->UpdateList(ListChange::NewCount);
    return list;
}
