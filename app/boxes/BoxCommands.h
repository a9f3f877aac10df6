#pragma once

#include "app/frame/FrameContext.h"
#include "common/WinTypes.h"
#include "platform/gui/CommandTable.h"

#include <QList>
#include <QString>

#include <memory>

class BoxHost;
class CTopic;
class TrashEmptying;

// The commands that make, find, arrange, format and remove boxes and the
// sub-folders opened in their place: the first run's boxes, switching and
// ordering boxes, the capture target, emptying the trash box, the schedule
// switch, new and removed boxes, the box format, turning a box into a
// sub-box of another, the sub-box folder commands, the interface colours,
// and the move of the default boxes out of the public documents folder.
// Every folder operation goes through FileOps; before a folder with the
// open paper in it is renamed, moved or deleted, the paper is written and
// the folder watch lets go of it.
class BoxCommands
{
public:
    BoxCommands(const FrameContext &frame, BoxHost &host);
    ~BoxCommands();

    void RegisterCommands(CommandTable &commands);

    // The standard box and the trash box of a first run (with bTrashOnly
    // the trash box alone).
    void CreateDefaultBoxes(BOOL bTrashOnly);
    // At the end of the window's creation: the default boxes out of the
    // public documents folder, when the settings ask for it.
    void MigrateDefaultBoxes();

    // The box after or before current of count boxes; -1 when there is
    // none (with alt the ends do not wrap).
    static int NextBox(int current, int count, bool alt);
    static int PreviousBox(int current, int count, bool alt);
    // The n-th name tried for a new sub-box in base (n from 1): the typed
    // name, "name（2）", ... or "フォルダ(MM月dd日)", "フォルダ(MM月dd日)その2", ...
    static QString SubBoxCandidate(const QString &base, const QString &name, int n, const QDate &today);

    void OnNextBox();
    void OnPreviousBox();
    void OnMoveBox(int step);
    void OnOpenFolder();
    void OnAddAsBox();
    void OnCaptureTarget();
    bool IsCaptureTarget() const;
    void OnCaptureSettings();
    void OnEmptyTrash();
    // Whether the trash box's papers are on their way to the desktop's
    // trash (TrashEmptying).
    bool IsEmptyingTrash() const;
    void OnScheduleSwitch();
    void OnRemoveBox();
    void OnNewBox();
    void OnBoxFormat();
    void OnMakeSubBox();
    void OnNewSubBox();
    void OnRenameSubBox();
    void OnDeleteSubBox();
    void GoUpOneLevel();
    void OnInterfaceColors();

private:
    CTopic *Current() const;
    bool CurrentFolderExists() const;
    QWidget *Window() const;
    // After a folder moved from oldFolder to newFolder: the paper that was
    // open in it opens again from its new place.
    void ReopenMovedPaper(const QString &paper, const QString &oldFolder, const QString &newFolder);
    // Option/TeikeiFile follows a box folder that moved.
    static void FollowFixedPhraseFolder(const QString &oldFolder, const QString &newFolder);
    // The capture target's setting key: "GetTray" or "LastFolderID".
    static QString CaptureKey();

    FrameContext m_frame;
    BoxHost &m_host;
    std::unique_ptr<TrashEmptying> m_emptying;
};
