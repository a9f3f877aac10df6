/*
 * Test doubles for the host interfaces that panes call out to. RecordingHost adds to any Host the
 * four calls it overrides: it stores each program start, opened URL and message in call order, and
 * counts layouts. Each Fake class derives from it. It answers the rest of its interface from
 * public fields a test sets beforehand, and records further calls in lists and counters the test
 * reads afterwards.
 */
#pragma once

#include "panes/AddOnHost.h"
#include "panes/LinkListHost.h"
#include "panes/OutsideCommandHost.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <utility>

// Records what a pane asks of the frame's outside services.
template <typename Host>
class RecordingHost : public Host
{
public:
    // Reports success for every start, so the code under test goes on as if the program had
    // started. Program and arguments are stored apart so tests can compare each one.
    bool StartProgram(const QString &program, const QStringList &args) override
    {
        started.append({program, args});
        return true;
    }
    void OpenUrl(const QUrl &url) override { opened.append(url); }
    void ShowMessage(const QString &text) override { messages.append(text); }
    void RecalcLayout() override { ++layouts; }

    QList<std::pair<QString, QStringList>> started;
    QList<QUrl> opened;
    QStringList messages;
    int layouts = 0;
};

class FakeAddOnHost : public RecordingHost<AddOnHost>
{
public:
    // An empty paper field stands for the new paper. CurrentPaperFileName then also returns empty.
    BOOL IsNewPaper() override { return paper.isEmpty(); }
    QString CurrentPaperPath() override { return paper; }
    // Takes the last '/'-separated section, so "/box/a.txt" gives "a.txt".
    QString CurrentPaperFileName() override { return paper.section(u'/', -1); }
    QString CurrentBoxFolder() override { return box; }
    void ShowHint(const QString &text) override { hints.append(text); }
    void RunCommand(UINT id) override { commands.append(id); }

    QString paper; // empty: the new paper
    QString box;
    QStringList hints;
    QList<UINT> commands;
};

class FakeLinkListHost : public RecordingHost<LinkListHost>
{
public:
    void ShowFileInBrowser(const QString &path) override { shown.append(path); }
    QStringList shown;
};

class FakeOutsideCommandHost : public RecordingHost<OutsideCommandHost>
{
public:
    BOOL IsLinkBoxMode() override { return linkBox; }
    void LeaveLinkBox() override
    {
        // Leaving clears the flag, so any later IsLinkBoxMode call in the same command reads
        // FALSE.
        linkBox = FALSE;
        ++leftLinkBox;
    }
    void CreateHint() override { ++hints; }
    void ReloadAddOnBar() override { ++addOnReloads; }
    void RedrawTicker() override { ++tickerRedraws; }
    void RebuildFeedPage() override { ++feedPages; }
    QString CurrentBoxFolder() override { return box; }
    // A fixed id, which OutsideCommandsTest expects as the text "4242" among the feed fetcher's
    // arguments.
    WindowId FrameWindowId() override { return 4242; }

    BOOL linkBox = FALSE;
    int leftLinkBox = 0;
    int hints = 0;
    int addOnReloads = 0;
    int tickerRedraws = 0;
    int feedPages = 0;
    QString box;
};
