/*
 * run walks the Runs in order. CountRun cuts each run's text into paragraphs at CR LF and lays
 * each one out with CountLines. The counts go out through counted, in batches of up to
 * kReportEvery, each tagged with its first block. The cancel flag is checked between runs, between
 * stretches and before each paragraph, and BreakLines also receives it.
 */
#include "editors/LineCountThread.h"

#include "editors/EditorLayout.h"
#include "editors/ShownText.h"
#include "platform/ThreadPriority.h"

#include <QTextLayout>

namespace {

// Counts go to the window a run of this many paragraphs at a time.
constexpr int kReportEvery = 2048;

} // namespace

LineCountThread::LineCountThread(TextRope text, std::vector<Run> runs, const QFont &font, const QTextOption &option,
                                 qreal lineWidth, qreal margin, int serial, QObject *parent)
    : QThread(parent)
    , m_text(std::move(text))
    , m_runs(std::move(runs))
    , m_font(font)
    , m_option(option)
    , m_lineWidth(lineWidth)
    , m_margin(margin)
    , m_serial(serial)
{
}

LineCountThread::~LineCountThread()
{
    // The destructor sets cancel and then waits, so the thread has stopped before its members are
    // destroyed.
    Cancel();
    wait();
}

int LineCountThread::CountLines(QStringView paragraph) const
{
    QTextLayout layout(ShownText::OfParagraph(paragraph), m_font);
    layout.setTextOption(m_option);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    const int lines = EditorLayout::BreakLines(layout, m_lineWidth, m_margin, &m_cancel);
    layout.endLayout();
    return lines;
}

void LineCountThread::CountRun(const Run &run)
{
    int first = run.firstBlock;
    QList<int> lines;
    QString paragraph;
    bool crPending = false; // a stretch ended in a CR that may pair with the next one's LF
    const auto paragraphEnds = [&] {
        // A -1 count (cancelled) is not appended, and no later paragraph is counted.
        const int count = IsCancelled() ? -1 : CountLines(paragraph);
        paragraph.clear();
        if (count < 0)
            return;
        lines.append(count);
        // For example, with firstBlock 10, the first 2048 counts go out as (serial, 10, …) and the
        // next batch starts at 2058.
        if (lines.size() >= kReportEvery) {
            emit counted(m_serial, first, lines);
            first += int(lines.size());
            lines.clear();
        }
    };
    m_text.forEachStretch(run.start, run.end, [&](QStringView stretch) {
        if (IsCancelled())
            return;
        qsizetype at = 0;
        // A CR held over from the last stretch closes the paragraph if this stretch starts with
        // LF. Otherwise the lone CR stays in the paragraph's text.
        if (crPending) {
            crPending = false;
            if (stretch.startsWith(u'\n')) {
                paragraphEnds();
                at = 1;
            } else {
                paragraph += u'\r';
            }
        }
        while (at < stretch.size()) {
            const qsizetype crlf = stretch.indexOf(u"\r\n", at);
            if (crlf < 0) {
                // A trailing CR is held back, because its LF may start the next stretch.
                crPending = stretch.endsWith(u'\r');
                paragraph += stretch.sliced(at, stretch.size() - at - (crPending ? 1 : 0));
                break;
            }
            paragraph += stretch.sliced(at, crlf - at);
            paragraphEnds();
            at = crlf + 2;
        }
    });
    // A CR at the very end of the run stays in the last paragraph.
    if (crPending)
        paragraph += u'\r';
    // The part after the last CR LF is always counted, even when empty. So "a\r\nb" and "a\r\n"
    // both yield two paragraphs.
    paragraphEnds();
    // This sends the remaining counts, fewer than kReportEvery.
    if (!lines.isEmpty() && !IsCancelled())
        emit counted(m_serial, first, lines);
}

void LineCountThread::run()
{
    ThreadPriority::GiveWayToWindow();
    for (const Run &run : m_runs) {
        if (IsCancelled())
            break;
        CountRun(run);
    }
    // Let go of on the worker, so that the user-interface thread never
    // frees the text it held alone.
    m_text = TextRope();
}
