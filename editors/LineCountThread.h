#pragma once

#include "editors/TextRope.h"

#include <QFont>
#include <QList>
#include <QTextOption>
#include <QThread>

#include <atomic>
#include <vector>

// Counts the lines the editor's paragraphs take at its width, away from
// the user-interface thread, so that line numbers come to count every soft
// wrap of a large paper while the window rests. It works on its own copies
// (the text as it was when it was made, the font, the text option and the
// line width) and lays each paragraph out as the editor's layout does
// (ShownText, EditorLayout::BreakLines) in a layout of its own that it lets
// go of at once; it touches nothing else and hands the counts over by the
// queued signal counted, a run of paragraphs at a time. Cancel stops it
// within a few dozen lines; a cancelled count reports nothing more.
class LineCountThread : public QThread
{
    Q_OBJECT

public:
    // The paragraphs (hard lines) from firstBlock on, which are
    // [start, end) of the text.
    struct Run
    {
        int firstBlock = 0;
        int start = 0;
        int end = 0;
    };

    LineCountThread(TextRope text, std::vector<Run> runs, const QFont &font, const QTextOption &option,
                    qreal lineWidth, qreal margin, int serial, QObject *parent = nullptr);
    ~LineCountThread() override;

    int Serial() const { return m_serial; }
    void Cancel() { m_cancel.store(true); }
    bool IsCancelled() const { return m_cancel.load(); }

signals:
    // The line counts of the paragraphs from firstBlock on.
    void counted(int serial, int firstBlock, const QList<int> &lines);

protected:
    void run() override;

private:
    // The lines one paragraph (no CR LF in it) takes; -1 once cancelled.
    int CountLines(QStringView paragraph) const;
    void CountRun(const Run &run);

    TextRope m_text;
    const std::vector<Run> m_runs;
    const QFont m_font;
    const QTextOption m_option;
    const qreal m_lineWidth;
    const qreal m_margin;
    const int m_serial;
    std::atomic<bool> m_cancel{false};
};
