#pragma once

#include "app/frame/FrameContext.h"
#include "app/hosts/OptionsDialogHost.h"

#include <QString>

// What follows an accepted options dialog: the window, the strips and the
// editor take the new options, and the capture station is started or told
// to end as the resident option now says. Also the window's own share of
// OK: the data root's move, where the fixed-phrase file's backup lies and
// its move when that folder changes, and the values the window keeps.
class OptionsHandOff
{
public:
    explicit OptionsHandOff(const FrameContext &frame) : m_frame(frame) {}

    // The options were written: every part takes them, then the station.
    void AfterOptionsAccepted();
    // OK has written every key: the data root's move, the fixed-phrase
    // backup, the window's values, the box tabs, the daily check's timer
    // and the standard charset follow them.
    void AfterOptionsWritten(const OptionChanges &changes);
    // The update folder of the old data root goes into the new one (the
    // update tool closed around it); boxes follow only a folder that
    // moved, and a move that failed is reported.
    void RelocateDataRoot(const QString &oldRoot, const QString &newRoot);
    void ApplyOptions();
    // Option/StayTask on: the capture station is started unless it runs;
    // off: a running station is told to end. Nothing is shown when it
    // cannot be started.
    void SyncCaptureStation();

    // The fixed-phrase backup for the folder setting (empty: defaultFolder),
    // the setting kept as it is.
    static QString FixedPhraseBackupPath(const QString &folderSetting, const QString &defaultFolder);
    // The backup follows a change of its folder (from oldSetting): the
    // working file is copied to the new place and the old backup removed,
    // never a path that is not absolute nor the working file itself.
    void MoveFixedPhraseBackup(const QString &oldSetting);

private:
    FrameContext m_frame;
};
