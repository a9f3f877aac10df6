#pragma once

#include "editors/CEditCore.h"
#include "editors/CEditFrame.h"

#include <QList>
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
    bool GetOpenPaperWriteDate(QDate &d) const override
    {
        d = writeDate;
        return hasWriteDate;
    }
    bool IsEditLink() const override { return editLink; }
    bool IsLinkBoxMode() const override { return linkBoxMode; }
    int GetViewMode() const override { return 2; }
    void MakeBackupCopy() override { ++backups; }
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
        const int caret = int(text.indexOf(u'|'));
        if (caret >= 0) {
            text.remove(caret, 1);
            SetText(text);
            SetSel(caret, caret);
            return;
        }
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

    const CEditModel &m_model;
    int m_width;
};
