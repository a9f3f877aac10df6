#pragma once

#include "common/WinTypes.h"
#include "editors/NavigationPolicy.h"
#include "store/codec/PaperCharset.h"

#include <QByteArray>
#include <QDate>
#include <QList>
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
    // A keystroke was refused: the open paper is write-protected, or its
    // box has lost its folder.
    virtual void TellWriteProtected() {}

    // Today's date in the format chosen in the options.
    virtual QString FormatDateString() const = 0;
    // The root folder of the boxes, which holds the signature file.
    virtual QString GetDataRoot() const = 0;
    // Bytes of a file of unknown code as text (detection and conversion).
    virtual QString DecodeText(const QByteArray &bytes) const = 0;
    // The open paper's code, whose stray bytes the marks in its text are.
    virtual QString GetOpenPaperCharset() const { return {}; }
    // Whether the marks of stray bytes in text, taken from the paper of code
    // at path, stay marks when text replaces [start, end) of the open
    // paper's text: in their own paper they do; in another, where they are
    // bytes of its code and its next opening reads them back as they stand.
    virtual bool KeepsStrayMarks(const QString &code, const QString &path, int start, int end,
                                 const QString &text) const
    {
        return PaperCharset::IsSameCode(code, GetOpenPaperCharset());
    }
    // The character a mark that does not stay one becomes in the open paper
    // (PaperCharset::MarkStandIn).
    virtual QChar GetMarkStandIn() const { return QChar(QChar::ReplacementCharacter); }

    // --- Links to other papers -------------------------------------------
    // (What follows answers as a frame without papers, links or strips
    // would, unless the frame has them.)
    // One entry of the box's list: a paper or a sub-folder.
    struct LinkTarget
    {
        QString heading;
        QString path;
        int index = -1; // in the box's list
        bool folder = false;
    };
    // The entries of the box's list but the open paper; none for the new
    // paper. The link scan works on a copy of them.
    virtual QList<LinkTarget> GetLinkTargets() const { return {}; }
    // Opens a paper of the list, or a sub-folder as the folder in use.
    virtual void OpenLinkTarget(const LinkTarget &) {}
    // The heading-link switch: Option EditLink, as the options keep it.
    virtual void SetEditLink(bool) {}
    // An address for the desktop or the mail program, as the rules built it.
    virtual void LaunchOutside(const NavigationPolicy::Launch &) {}

    // --- Papers and files ------------------------------------------------
    virtual bool IsNewPaper() const { return true; }
    // The open paper's full path; empty for the new paper.
    virtual QString GetOpenPaperPath() const { return {}; }
    // The extension classes of the paper set (with the dot): text papers,
    // and the HTML family (.html, .htm, .shtml, .mht, .xml).
    virtual bool IsTextExt(const QString &ext) const { return ext == QLatin1String(".txt"); }
    virtual bool IsHtmlExt(const QString &) const { return false; }
    // Opens a path as the frame does: a paper, or a folder as a box.
    virtual void OpenPath(const QString &) {}
    // Whether a box's folder holds path (by whole components).
    virtual bool IsInBox(const QString &) const { return false; }
    // Hands a file or folder to the desktop's program for it.
    virtual void OpenWithDesktop(const QString &) {}
    // A dropped text file read and decoded as papers are: its declared or
    // remembered code, else detection, else the default code. False when it
    // cannot be read.
    virtual bool ReadTextFile(const QString &, QString &) const { return false; }

    // --- The attachment strip --------------------------------------------
    virtual bool GetAttachmentFlag() const { return false; }
    virtual void SetAttachmentFlag(bool) {}
    // Lays the paper area out with the strip (hasLinks) or without it.
    virtual void LayoutPaperArea(bool) {}
    // Lays every pane out again (the strip opened or closed).
    virtual void RecalcLayout() {}
    // 0 left, 1 right, 2 top, 3 bottom of the editor.
    virtual int GetAttachAline() const { return 1; }
    virtual QString LoadLangString(int) const { return {}; }

    // --- Commands of the frame that the editor's menu offers --------------
    virtual bool IsFrameCommandEnabled(UINT) const { return false; }
    virtual void RunFrameCommand(UINT) {}
};
