#pragma once

#include "app/frame/FrameContext.h"
#include "app/frame/FrameSettings.h"
#include "app/hosts/FrameHost.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CRecentSet.h"
#include "store/CTagSet.h"
#include "store/codec/CTextCodeConverter.h"
#include "tests/editors/FakeBrowserFrame.h"

#include <QList>
#include <QWidget>

#include <set>
#include <utility>

// The frame as a part sees it, recording what the part asks of it: timers
// run only when the test says so, posted messages are kept, not delivered.
class FakeFrameHost final : public FrameHost
{
public:
    QWidget *Window() override { return &window; }
    bool IsActive() override { return active; }
    void SetTimer(int id, int) override { timers.insert(id); }
    void KillTimer(int id) override { timers.erase(id); }
    bool IsTimerRunning(int id) const override { return timers.count(id) != 0; }
    void UpdateTitleBar() override { ++titleUpdates; }
    void UpdateButtons() override {}
    void UpdateViewTabs() override {}
    void FocusPaperView() override { ++focused; }
    void PaperListChanged(ListChange kind) override { listChanges.append(kind); }
    void PostFrameMessage(UINT message, WPARAM, LPARAM) override { posted.append(message); }
    void SyncFixedPhraseFile() override {}
    void PaperOpening() override {}

    // Takes the messages posted so far.
    QList<UINT> TakePosted() { return std::exchange(posted, {}); }

    QWidget window;
    bool active = false;
    std::set<int> timers;
    QList<UINT> posted;
    QList<ListChange> listChanges;
    int titleUpdates = 0;
    int focused = 0;
};

// A frame context made of fakes and plain store parts, for building one
// part (or a few) without a main window. The parts a test makes go into
// `parts`; panes stay null unless the test gives some.
struct FakeFrame
{
    FakeFrame()
    {
        files.SetFolderSet(&boxes);
        files.SetCodeConverter(&converter);
        recent.SetRecentBoxes(&boxes);
        tags.SetTagBoxes(&boxes);
    }

    FrameContext Context() { return {files, boxes, recent, tags, converter, host, panes, parts, settings, browser}; }

    CFolderSet boxes;
    CFileSet files;
    CRecentSet recent;
    CTagSet tags;
    CTextCodeConverter converter;
    FakeFrameHost host;
    FramePanes panes;
    FrameParts parts;
    FrameSettings settings;
    FakeBrowserFrame browser;
};
