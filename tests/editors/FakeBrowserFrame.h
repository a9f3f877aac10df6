/*
 * FakeBrowserFrame is an IBrowserFrame whose answers come from public fields and whose requests
 * are appended to lists or counters, so browser tests can set state, drive the owned CWBParent
 * host and check what was asked. The constructor builds the host with this frame and sizes it
 * 640x480. Paper writing goes through the real CTextCodeConverter, AtomicFile and FileAttributes,
 * so saves land on disk. Editor text is held as a plain string that insertion and clearing edit
 * directly.
 */
#pragma once

#include "editors/CWBParent.h"
#include "editors/IBrowserFrame.h"
#include "platform/AtomicFile.h"
#include "platform/FileAttributes.h"
#include "platform/WholeFile.h"
#include "platform/gui/CommandTable.h"
#include "store/codec/CTextCodeConverter.h"

#include <QStringList>

#include <memory>

// A main frame for the browser tests: it records what the host and the
// paper handling ask of it and writes papers as the paper set would.
class FakeBrowserFrame : public IBrowserFrame
{
public:
    FakeBrowserFrame()
        : host(std::make_unique<CWBParent>(this))
    {
        // The layout tests rely on this 640x480 size for the toolbox and browser geometry.
        host->resize(640, 480);
    }

    // One recorded PostFrameMessage call.
    struct Posted
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    // Declared before host, so it is constructed before host and destroyed after it.
    CTextCodeConverter converter;
    std::unique_ptr<CWBParent> host;

    QList<Posted> posted;
    QStringList messages;
    QStringList questions;
    // The reply every AskYesNo gives; the question itself is recorded in questions.
    bool answer = false;
    bool foreground = true;
    // In the host tests, 1 is the editing view in which the toolbox appears and 0 is outside it.
    int viewMode = 0;
    bool htmlEdit = false;
    QString openPath;
    QString openCharset;
    // Used by SavePaperText when no charset is passed.
    QString currentCharset = QStringLiteral("utf-8");
    QStringList boxFolders;
    QStringList openedPaths;
    QStringList tracked;
    int reopened = 0;
    int backups = 0;
    int writes = 0;
    QStringList dateEntries;
    QString editorText;
    QStringList attached;
    QStringList statusTexts;
    CommandTable commands;

    void PostFrameMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        posted.append({message, wParam, lParam});
    }
    bool IsForeground() override { return foreground; }
    void ShowMessage(const QString &text) override { messages.append(text); }
    bool AskYesNo(const QString &text) override
    {
        questions.append(text);
        return answer;
    }

    int GetViewMode() override { return viewMode; }
    bool IsHtmlEdit() override { return htmlEdit; }
    void SetHtmlEdit(bool on) override { htmlEdit = on; }
    CWBParent *MainHost() override { return host.get(); }
    void ShowFileInBrowser(const QString &pathOrUrl) override { openedPaths.append(pathOrUrl); }

    void UpdateButtons() override {}
    void UpdateStatusInfo() override {}
    void UpdateTitleBar() override {}
    bool HasStatusBar() override { return false; }
    void ShowStatusParts(bool) override {}
    void SetStatusText(const QString &text) override { statusTexts.append(text); }
    QString CurrentBoxName() override { return {}; }
    CommandTable &Commands() override { return commands; }

    QString OpenPaperPath() override { return openPath; }
    bool OpenPath(const QString &path, bool) override
    {
        openedPaths.append(path);
        return true;
    }
    bool HasBoxFor(const QString &path) override
    {
        // A folder matches itself and anything under it; the added "/" keeps sibling folders
        // sharing a prefix out.
        for (const QString &folder : boxFolders) {
            if (path == folder || path.startsWith(folder + u'/'))
                return true;
        }
        return false;
    }
    void NewPaper(bool, bool) override {}
    void ReopenPaper() override { ++reopened; }
    void TrackMhtEdit(bool add, const QString &path) override
    {
        // Records "+path" or "-path", so tests see the order of additions and removals.
        tracked.append((add ? QStringLiteral("+") : QStringLiteral("-")) + path);
    }
    bool IsOfficeExt(const QString &ext) override { return ext == u".pdf" || ext == u".doc"; }
    bool IsHtmlExt(const QString &ext) override
    {
        return ext == u".html" || ext == u".htm" || ext == u".shtml" || ext == u".mht" || ext == u".xml";
    }

    bool EncodeText(const QString &charset, QStringView text, QByteArray &out) override
    {
        return converter.ConvertToCharset(charset, text, out);
    }
    bool DecodeText(const QString &charset, const QByteArray &bytes, QString &out) override
    {
        return converter.ConvertToUnicode(charset, bytes, out);
    }
    QString OpenCharset() override { return openCharset; }
    QString CurrentCharset() override { return currentCharset; }
    QString DefaultCharset() override { return QStringLiteral("utf-8"); }
    void MakeBackupCopy() override { ++backups; }
    // Encodes with the given charset, or currentCharset when none is given, then writes with the
    // write time updated; a failed encoding writes nothing.
    bool SavePaperText(const QString &text, const QString &path, bool, const QString &charset) override
    {
        QByteArray bytes;
        if (!EncodeText(charset.isEmpty() ? currentCharset : charset, text, bytes))
            return false;
        return WritePaperBytes(path, bytes, charset, true);
    }
    // Reads the old write time before writing so that, when updateTime is false, it can be set
    // back after the atomic write. The charset is ignored, and writes counts every attempt, failed
    // ones included.
    bool WritePaperBytes(const QString &path, const QByteArray &bytes, const QString &, bool updateTime) override
    {
        ++writes;
        const FILETIME written = FileAttributes::lastWriteTime(path);
        return AtomicFile::write(path, bytes) && (updateTime || FileAttributes::setLastWriteTime(path, written));
    }
    QByteArray ReadPaperBytes(const QString &path) override { return ReadWholeFile(path); }
    void KeepDateEntry(const QString &path) override { dateEntries.append(path); }

    QString EditorText() override { return editorText; }
    void SetEditorText(const QString &text) override { editorText = text; }
    void InsertIntoEditor(int position, const QString &text) override { editorText.insert(position, text); }
    void ClearAndHideEditor() override { editorText.clear(); }
    // Drops check this list, and an attached file stops the drop.
    bool IsAttached(const QString &path) override { return attached.contains(path); }
};
