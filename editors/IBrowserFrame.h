#pragma once

#include "common/Messages.h"

#include <QByteArray>
#include <QString>

class CWBParent;
class CommandTable;

// What the browser hosts, the browser and the frame's handling of HTML and
// MHT papers need of the main frame. CMainFrame implements it; tests pass a
// fake.
class IBrowserFrame
{
public:
    virtual ~IBrowserFrame() = default;

    // Posts a private message to the frame; its handler runs later.
    virtual void PostFrameMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // Whether the frame's window is the active window.
    virtual bool IsForeground() = 0;
    // A message box over the frame: an information (OK) box, or a question
    // that answers true for Yes.
    virtual void ShowMessage(const QString &text) = 0;
    virtual bool AskYesNo(const QString &text) = 0;

    // --- The paper view -----------------------------------------------------
    // 0 the HTML paper is shown, 1 it is edited in the browser, 2 the text
    // editor shows the paper.
    virtual int GetViewMode() = 0;
    // The process-mode flag: set while the open HTML paper is edited in the
    // browser.
    virtual bool IsHtmlEdit() = 0;
    virtual void SetHtmlEdit(bool on) = 0;
    virtual CWBParent *MainHost() = 0;
    virtual void ShowFileInBrowser(const QString &pathOrUrl) = 0;

    // --- Panes around the view ----------------------------------------------
    virtual void UpdateButtons() = 0;
    virtual void UpdateStatusInfo() = 0;
    virtual void UpdateTitleBar() = 0;
    virtual bool HasStatusBar() = 0;
    virtual void ShowStatusParts(bool show) = 0;
    virtual void SetStatusText(const QString &text) = 0;
    // The name of the box (or sub-box) in use; may be empty.
    virtual QString CurrentBoxName() = 0;
    // The frame's commands, which the tool box runs by number.
    virtual CommandTable &Commands() = 0;

    // --- Papers and boxes ---------------------------------------------------
    // The open paper's full path; empty when no paper is open.
    virtual QString OpenPaperPath() = 0;
    virtual bool OpenPath(const QString &path, bool asNewBox) = 0;
    // Whether a box already holds path (its folder or one below it).
    virtual bool HasBoxFor(const QString &path) = 0;
    virtual void NewPaper(bool updateList, bool focus) = 0;
    // Opens the current paper again.
    virtual void ReopenPaper() = 0;
    virtual void TrackMhtEdit(bool add, const QString &path) = 0;
    // The paper set's extension classes (the extension with its dot): the
    // office kinds the browser holds open, and the HTML family (wide).
    virtual bool IsOfficeExt(const QString &ext) = 0;
    virtual bool IsHtmlExt(const QString &ext) = 0;

    // --- Codes and writing --------------------------------------------------
    // Conversions through the frame's code converter: characters the code
    // lacks become "?"; false when no code serves the name.
    virtual bool EncodeText(const QString &charset, QStringView text, QByteArray &out) = 0;
    virtual bool DecodeText(const QString &charset, const QByteArray &bytes, QString &out) = 0;
    // The open paper's code, empty when none is known.
    virtual QString OpenCharset() = 0;
    // The code a save without a forced code uses: the one remembered for the
    // last paper read or written, else the default code.
    virtual QString CurrentCharset() = 0;
    virtual QString DefaultCharset() = 0;
    // One backup copy per opening of the paper.
    virtual void MakeBackupCopy() = 0;
    // Converts and writes text as the paper's file, as the paper set does.
    virtual bool SavePaperText(const QString &text, const QString &path, bool updateTime, const QString &charset) = 0;
    // Writes bytes already in charset as the paper's file through the
    // atomic writer, marked as the frame's own change; with updateTime the
    // paper's record takes the new time and size; a non-empty charset is
    // remembered for the path. False, with errno telling why, when the file
    // was not written (a write-protected paper is never replaced).
    virtual bool WritePaperBytes(const QString &path, const QByteArray &bytes, const QString &charset,
                                 bool updateTime) = 0;
    // Files the paper again under the day of its last change when that day
    // changed.
    virtual void KeepDateEntry(const QString &path) = 0;

    // --- The text editor and the attachment strip ----------------------------
    virtual QString EditorText() = 0;
    // Replaces the editor's text (the open paper's source) as reading the
    // paper would; the keystroke timer is not armed.
    virtual void SetEditorText(const QString &text) = 0;
    // Puts text at position as one undo step and repaints the editor.
    virtual void InsertIntoEditor(int position, const QString &text) = 0;
    // Empties the editor, disables and hides it.
    virtual void ClearAndHideEditor() = 0;
    // Whether the attachment strip already links path.
    virtual bool IsAttached(const QString &path) = 0;
};
