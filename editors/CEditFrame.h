#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

// What the text editor asks of the main frame. The frame implements it;
// tests pass a fake.
class CEditFrame
{
public:
    virtual ~CEditFrame() = default;

    // The open paper's extension with its dot in lower case; ".txt" for the
    // unsaved new paper.
    virtual QString GetOpenPaperExt() const = 0;
    // The open paper's last-write date; false for the new paper and for a
    // schedule placeholder (searches limited to a date range skip both).
    virtual bool GetOpenPaperWriteDate(QDate &date) const = 0;

    // Option EditLink: links to the other papers of the box are shown.
    virtual bool IsEditLink() const = 0;
    // The link list stands in place of the paper list.
    virtual bool IsLinkBoxMode() const = 0;
    // 2 while the editor shows the paper, 1 browser editing, 0 browser view.
    virtual int GetViewMode() const = 0;

    // The first change after a paper was opened: one backup copy.
    virtual void MakeBackupCopy() = 0;
    // (Re)starts the frame's keystroke timer, which saves and names the
    // open paper when it fires.
    virtual void ArmSaveTimer(int milliseconds) = 0;
    // Stops the frame's paper loader and attachment scan before new text
    // replaces the editor's.
    virtual void StopLoaderThreads() = 0;
    // Caret line and column and the paper's facts into the status bar.
    virtual void UpdateStatusInfo(int flag) = 0;
    // The status bar's parts for the current view mode.
    virtual void ShowStatusParts() = 0;

    // Today's date in the format chosen in the options.
    virtual QString FormatDateString() const = 0;
    // The root folder of the boxes, which holds the signature file.
    virtual QString GetDataRoot() const = 0;
    // Bytes of a file of unknown code as text (detection and conversion).
    virtual QString DecodeText(const QByteArray &bytes) const = 0;
};
