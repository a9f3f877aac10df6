// The link scan of a 1 MB paper against the headings of 10,000 other
// papers, beside the plain way: one pass of QString::indexOf per heading
// over the same text. And a keystroke while a scan of that paper runs,
// beside one after the scan ended: typing never waits for the scan.
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving
// to read medians of interleaved runs.

#include "editors/CEditEx.h"
#include "benchmarks/editor/QuietFrame.h"
#include "editors/LinkScanThread.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int kHeadings = 10000;
constexpr qsizetype kPaperBytes = 1 << 20;

// A paper of mixed Japanese and ASCII lines, some naming other papers.
const QString &paper()
{
    static QString text;
    if (text.isEmpty()) {
        text = QStringLiteral("見出し\r\n");
        for (int i = 0; text.toUtf8().size() < kPaperBytes; ++i) {
            for (int n = 0; n < 200; ++n, ++i) {
                text += QStringLiteral("今日の記録：the quick brown fox ｢大事｣ jumps %1 ").arg(i % 997);
                if (i % 7 == 0)
                    text += QStringLiteral("会議メモ%1 を見る").arg(i % kHeadings, 4, 10, QLatin1Char('0'));
                text += QStringLiteral("\r\n");
            }
        }
    }
    return text;
}

// The titles of the box's other papers: most never occur, some do.
const QStringList &headings()
{
    static QStringList list;
    if (list.isEmpty()) {
        for (int i = 0; i < kHeadings; ++i) {
            switch (i % 4) {
            case 0: list.append(QStringLiteral("会議メモ%1").arg(i, 4, 10, QLatin1Char('0'))); break;
            case 1: list.append(QStringLiteral("旅行の計画その%1").arg(i)); break;
            case 2: list.append(QStringLiteral("paper-%1").arg(i)); break;
            default: list.append(QStringLiteral("買い物リスト%1号").arg(i)); break;
            }
        }
    }
    return list;
}

void BM_LinkScan(benchmark::State &state)
{
    const QString &text = paper();
    const QStringList &titles = headings();
    for (auto _ : state) {
        const std::optional<QList<LINKRANGE>> ranges = LinkScanThread::Scan(titles, text);
        benchmark::DoNotOptimize(ranges->size());
    }
    state.counters["ranges"] = double(LinkScanThread::Scan(titles, text)->size());
}

void BM_IndexOfPerHeading(benchmark::State &state)
{
    const QString &text = paper();
    const QStringList &titles = headings();
    for (auto _ : state) {
        qsizetype hits = 0;
        for (const QString &title : titles) {
            for (qsizetype p = text.indexOf(title); p >= 0; p = text.indexOf(title, p + 1))
                ++hits;
        }
        benchmark::DoNotOptimize(hits);
    }
}

// The frame of a paper in a box of 10,000 other papers.
class LinkFrame : public QuietFrame
{
public:
    bool IsEditLink() const override { return true; }
    bool IsNewPaper() const override { return false; }
    QList<LinkTarget> GetLinkTargets() const override
    {
        QList<LinkTarget> targets;
        for (int i = 0; i < headings().size(); ++i)
            targets.append({headings()[i], QStringLiteral("/box/%1.txt").arg(i), i, false});
        return targets;
    }
};

// A keystroke in the middle of the paper just after a scan was started:
// while it runs (scanning), or once it has ended. Both take the same copy
// of the text and the headings before the keystroke.
void keystroke(benchmark::State &state, bool scanning)
{
    LinkFrame frame;
    CEditEx editor(&frame);
    editor.resize(800, 600);
    editor.show();
    editor.SetText(paper());
    QApplication::processEvents();
    const int middle = editor.GetWindowTextLength() / 2;
    for (auto _ : state) {
        state.PauseTiming();
        editor.RescanLinks();
        if (!scanning)
            editor.WaitForLinkScan(60000);
        editor.SetSel(middle, middle, FALSE);
        QApplication::processEvents();
        state.ResumeTiming();
        editor.TypeText(QStringLiteral("x"));
        QApplication::processEvents();
    }
    editor.ClearLinks();
}

void BM_KeystrokeWhileScanning(benchmark::State &state)
{
    keystroke(state, true);
}

void BM_KeystrokeAfterScan(benchmark::State &state)
{
    keystroke(state, false);
}

} // namespace

BENCHMARK(BM_LinkScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexOfPerHeading)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeWhileScanning)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_KeystrokeAfterScan)->Unit(benchmark::kMicrosecond)->Iterations(200);
