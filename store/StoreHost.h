#pragma once

#include "platform/FileOps.h"

#include <QString>
#include <QStringList>

// What the store tells the main frame as it works: the frame's record of
// the store's own writes into the box folder, label notices, the clipboard
// and the questions of file operations. The store links Qt Core only, so
// these are answered by the frame's adapter (and by a fake in the tests),
// handed to each paper set (CFileSet::SetStoreHost). Without a host the
// store tells no one. What the user must read the store returns as text.
class StoreHost
{
public:
    // WATCHDATA::bSaving: set while the store writes into the box folder, so
    // that the folder watch takes the change for the program's own.
    virtual void SetSavingFlag(bool saving) = 0;
    // Posts WM_VOPA_FOLDERCHANGED (0, 0) to the frame.
    virtual void PostFolderChanged() = 0;
    // A label was written: the frame redraws the date view when it shows it.
    virtual void LabelWritten(const QString &path) = 0;
    // A listed paper's label was set: the frame shows the paper in the
    // browser again when the browser shows it as an Office document.
    virtual void PaperLabelSet(const QString &path) = 0;
    // True when the clipboard holds files cut for a move; paths gets them.
    virtual bool GetCutFiles(QStringList &paths) = 0;
    // A question of the file operations (replace, delete for good), asked
    // where the Windows shell asked; without a dialog the answer is no.
    virtual FileOps::Answer ConfirmFileOperation(const FileOps::Confirmation &) { return FileOps::Answer::No; }
    // Before papers move: the browser lets go of any file it shows
    // ("about:blank").
    virtual void ReleaseBrowser() {}
    // A move or copy of total entries begins, goes on (asked before each
    // entry with how many are done; false stops it there) and ends: a long
    // one shows how far it is and may be stopped.
    virtual void FileOperationBegins(qsizetype total, bool copy)
    {
        Q_UNUSED(total);
        Q_UNUSED(copy);
    }
    virtual bool FileOperationGoesOn(qsizetype done) { return done >= 0; }
    // And again and again within one large file (bytesDone of its
    // bytesTotal), so that the progress keeps answering: false stops the
    // move there, the file's source whole.
    virtual bool FileOperationCopies(qint64 bytesDone, qint64 bytesTotal)
    {
        Q_UNUSED(bytesDone);
        Q_UNUSED(bytesTotal);
        return true;
    }
    virtual void FileOperationEnds() {}
    // What the user must read of the store's own work as a box is read (a
    // save a killed program left unfinished, its typing kept aside): the
    // frame shows it once what it does now is done.
    virtual void Tell(const QString &text) = 0;

protected:
    ~StoreHost() = default;
};
