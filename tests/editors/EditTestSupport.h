/*
 * Test doubles for the plain-text editor. FakeEditFrame answers CEditFrame queries from public
 * fields and counts or records each request. TestEditor is a CEditCore without a window that
 * counts beeps and loads text marked with a caret or a selection. WrapView is a CEditModel::View
 * that splits each hard line into fixed-width visual lines. Tests set the frame's fields before
 * the editor asks, then read its counters and lists afterwards.
 */
#pragma once

#include "editors/CEditCore.h"
#include "editors/CEditFrame.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <QString>

inline QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// A frame that records what the editor asks of it.
class FakeEditFrame : public CEditFrame
{
public:
    QString ext = QStringLiteral(".txt");
    bool editLink = false;
    bool linkBoxMode = false;
    bool hasWriteDate = true;
    QDate writeDate = QDate(2024, 5, 6);
    QString date = QStringLiteral("2024/05/06");
    QString dataRoot;
    int backups = 0;
    int timerArms = 0;
    int lastTimerMs = 0;
    int loaderStops = 0;
    int statusUpdates = 0;

    QString GetOpenPaperExt() const override { return ext; }
    // Fills d even when hasWriteDate is false, so callers must check the return value.
    bool GetOpenPaperWriteDate(QDate &d) const override
    {
        d = writeDate;
        return hasWriteDate;
    }
    bool IsEditLink() const override { return editLink; }
    bool IsLinkBoxMode() const override { return linkBoxMode; }
    // The view mode is fixed at 2 whatever the fields hold.
    int GetViewMode() const override { return 2; }
    void MakeBackupCopy() override { ++backups; }
    // Counts every arm and keeps only the last delay, so tests can check both how often the save
    // timer was restarted and with what delay.
    void ArmSaveTimer(int ms) override
    {
        ++timerArms;
        lastTimerMs = ms;
    }
    void StopLoaderThreads() override { ++loaderStops; }
    void UpdateStatusInfo(int) override { ++statusUpdates; }
    void ShowStatusParts() override {}
    QString FormatDateString() const override { return date; }
    QString GetDataRoot() const override { return dataRoot; }
    QString DecodeText(const QByteArray &bytes) const override { return QString::fromUtf8(bytes); }
    // The open paper's code and the character another code's marks become.
    QString charset;
    // Defaults to U+FFFD.
    QChar standIn = QChar(QChar::ReplacementCharacter);
    QString GetOpenPaperCharset() const override { return charset; }
    QChar GetMarkStandIn() const override { return standIn; }

    // Links, papers and the attachment strip
    QList<LinkTarget> targets;
    QList<LinkTarget> opened;
    QList<NavigationPolicy::Launch> launches;
    bool newPaper = false;
    QString paperPath = QStringLiteral("/box/paper.txt");
    QStringList boxFolders;
    QStringList openedPaths;
    QStringList desktopPaths;
    QHash<QString, QString> textFiles;
    bool attachment = false;
    QList<bool> layouts;
    int recalcs = 0;
    int aline = 1;
    QList<UINT> frameCommands;

    // A new paper has no links and, as GetOpenPaperPath below shows, no path.
    QList<LinkTarget> GetLinkTargets() const override { return newPaper ? QList<LinkTarget>() : targets; }
    void OpenLinkTarget(const LinkTarget &target) override { opened.append(target); }
    void SetEditLink(bool on) override { editLink = on; }
    void LaunchOutside(const NavigationPolicy::Launch &launch) override { launches.append(launch); }
    bool IsNewPaper() const override { return newPaper; }
    QString GetOpenPaperPath() const override { return newPaper ? QString() : paperPath; }
    bool IsTextExt(const QString &e) const override { return e == u".txt"; }
    bool IsHtmlExt(const QString &e) const override
    {
        return e == u".html" || e == u".htm" || e == u".shtml" || e == u".mht" || e == u".xml";
    }
    void OpenPath(const QString &path) override { openedPaths.append(path); }
    // Matches a folder itself or anything under it; requiring the "/" keeps "/box2/x" from
    // counting as inside "/box".
    bool IsInBox(const QString &path) const override
    {
        return std::any_of(boxFolders.begin(), boxFolders.end(),
                           [&path](const QString &f) { return path == f || path.startsWith(f + u'/'); });
    }
    void OpenWithDesktop(const QString &path) override { desktopPaths.append(path); }
    // Fails for paths missing from textFiles and leaves text untouched.
    bool ReadTextFile(const QString &path, QString &text) const override
    {
        if (!textFiles.contains(path))
            return false;
        text = textFiles.value(path);
        return true;
    }
    bool GetAttachmentFlag() const override { return attachment; }
    void SetAttachmentFlag(bool on) override { attachment = on; }
    void LayoutPaperArea(bool hasLinks) override { layouts.append(hasLinks); }
    void RecalcLayout() override { ++recalcs; }
    int GetAttachAline() const override { return aline; }
    // Returns the same font name whatever id is asked for.
    QString LoadLangString(int) const override { return QStringLiteral("IPAPGothic"); }
    bool IsFrameCommandEnabled(UINT) const override { return true; }
    void RunFrameCommand(UINT id) override { frameCommands.append(id); }
};

// The editor without a window, counting its beeps.
class TestEditor : public CEditCore
{
public:
    explicit TestEditor(CEditFrame *frame) : CEditCore(frame) {}
    int beeps = 0;

    // Text with "|" marking the caret, or "[" and "]" the selection (the
    // caret at "]"), as ｢ and ｣ themselves are text.
    void Load(const QString &marked)
    {
        QString text = marked;
        // A "|" wins: when present, the bar is removed and the caret is placed where it stood,
        // e.g. "ab|c" gives text "abc" with the caret at 2.
        const int caret = int(text.indexOf(u'|'));
        if (caret >= 0) {
            text.remove(caret, 1);
            SetText(text);
            SetSel(caret, caret);
            return;
        }
        // Without a bar, "]" is looked up after "[" has been removed, so its index already refers
        // to the shortened text: "[  head]ing" gives text "  heading" with the selection 0..6.
        const int open = int(text.indexOf(u'['));
        text.remove(open, 1);
        const int close = int(text.indexOf(u']'));
        text.remove(close, 1);
        SetText(text);
        SetSel(open, close);
    }
    QString Text() const { return GetWindowText(); }

protected:
    void Beep() override { ++beeps; }
};

// Soft wrapping every width characters, as a window of that width would.
class WrapView : public CEditModel::View
{
public:
    WrapView(const CEditModel &model, int width) : m_model(model), m_width(width) {}

    int VisualLineCount() const override { return int(Starts().size()); }
    int VisualLineStart(int line) const override { return Starts()[line]; }
    int VisualLineFromChar(int pos) const override
    {
        const QList<int> starts = Starts();
        int line = 0;
        while (line + 1 < starts.size() && starts[line + 1] <= pos)
            ++line;
        return line;
    }
    int FirstVisibleLine() const override { return 0; }
    void ScrollLines(int) override {}
    void ScrollCaretIntoView() override {}
    void TextReplaced(int, int, int) override {}
    void TextReset() override {}
    void SelectionChanged(bool) override {}

private:
    // Rebuilt from the model on every call, so the view follows edits without TextReplaced. With
    // width 2, a hard line spanning 0..5 gives starts 0, 2, 4; a line spanning 0..4 gives 0, 2 and
    // no empty trailing line, because s must stay below end.
    QList<int> Starts() const
    {
        QList<int> starts;
        for (int h = 0; h < m_model.HardLineCount(); ++h) {
            const int start = m_model.HardLineStart(h);
            const int end = m_model.HardLineEnd(h);
            starts.append(start);
            for (int s = start + m_width; s < end; s += m_width)
                starts.append(s);
        }
        return starts;
    }

    // Held by reference, so the model must outlive the view.
    const CEditModel &m_model;
    int m_width;
};
