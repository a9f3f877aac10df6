// The batch search over a box of 10,000 papers (half Shift-JIS, half UTF-8,
// 20 MB in all) for a plain word and for a regular expression, beside
// ripgrep over the same files ("rg -F" for the word, "rg" for the
// expression; the peer is skipped when rg is not installed).

#include "platform/VopaSet.h"
#include "store/BatchSearch.h"
#include "store/CFileSet.h"
#include "store/codec/CTextCodeConverter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Ten thousand papers are written once; the search reads them again on every iteration.
constexpr int kPapers = 10000;
// The generator loop stops at 2000 * 2 / 5 = 800 characters per paper.
constexpr qsizetype kPaperBytes = 2000;

// Built once per process in a temporary folder, and shared by every benchmark through get().
class Box
{
public:
    static Box &get()
    {
        // A function-local static, so the first call builds the box; search() and ripgrep() call
        // get() before their timed loops, so building never counts.
        static Box box;
        return box;
    }

    QString folder() const { return m_dir.filePath(QStringLiteral("box")); }
    const QList<FILEDATA> &entries() const { return m_entries; }

private:
    Box()
    {
        // Points the settings at a file inside the temporary folder before any paper is made.
        VopaSet::useFile(m_dir.filePath(QStringLiteral("registry.ini")));
        QDir().mkpath(folder());
        const QString pieces[] = {
            QStringLiteral("日本語の文章"), QStringLiteral("ひらがなとカタカナ"), QStringLiteral("、"),
            QStringLiteral("。"), QStringLiteral("漢字"), QStringLiteral(" Vopa 2.9 "), QStringLiteral("「引用」"),
            QStringLiteral("会議の記録"), QStringLiteral("ﾊﾝｶｸ"), QStringLiteral("\r\n"), QStringLiteral("見出しと本文"),
            QStringLiteral(" paper notes "), QStringLiteral("2024-05-01"),
        };
        // A fixed seed gives the same papers, and so the same hit count, on every run.
        std::mt19937 random(42);
        CTextCodeConverter converter;
        for (int i = 0; i < kPapers; ++i) {
            QString text = QStringLiteral("紙%1\r\n").arg(i);
            QByteArray bytes;
            // Even papers are Shift-JIS and odd ones UTF-8, so paper00000 is Shift-JIS and
            // paper00001 UTF-8.
            const char *code = i % 2 ? "utf-8" : "shift_jis";
            // About 2,000 bytes in either code.
            while (text.size() < kPaperBytes * 2 / 5) {
                // Each added piece may also add the word in a candidate paper, so a candidate can
                // hold it several times or by chance not at all; the hit count is read from the
                // search, not assumed.
                text += pieces[random() % std::size(pieces)];
                // The word searched for lies in one paper of fifty.
                if (i % 50 == 0 && random() % 40 == 0)
                    text += QStringLiteral("桜並木");
            }
            converter.ConvertToCharset(QString::fromLatin1(code), text, bytes);
            // Five zero-padded digits, as in paper00042.txt, so the file names sort in the order
            // of i.
            QFile file(folder() + QStringLiteral("/paper%1.txt").arg(i, 5, 10, QLatin1Char('0')));
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
        }
        // The entries are listed once here and copied into every request, so listing the folder is
        // never timed.
        CFileSet files;
        files.ScanFolder(m_entries, folder());
    }

    // Removed with its contents when the static box is destroyed at exit.
    QTemporaryDir m_dir;
    QList<FILEDATA> m_entries;
};

// Each iteration makes a new BatchSearch from the same request. The stop flag is never set, the
// found lists are thrown away, and the last iteration's hit count becomes the "hits" counter.
void search(benchmark::State &state, const char *pattern, bool regex)
{
    Box &box = Box::get();
    BatchSearchRequest request;
    request.folder = box.folder();
    request.entries = box.entries();
    request.pattern = QString::fromUtf8(pattern);
    request.options.regex = regex;
    request.defaultCharset = QStringLiteral("shift_jis");
    int hits = 0;
    for (auto _ : state) {
        BatchSearch batch(request);
        std::atomic<bool> stop{false};
        batch.Run(stop, [](QList<FINDDATA>) {});
        hits = batch.HitCount();
    }
    state.counters["hits"] = hits;
}

void ripgrep(benchmark::State &state, QStringList arguments)
{
    // Looked up on every benchmark call; an empty result skips the peer with a message.
    const QString rg = QStandardPaths::findExecutable(QStringLiteral("rg"));
    if (rg.isEmpty()) {
        state.SkipWithError("rg is not installed (Debian package ripgrep)");
        return;
    }
    Box &box = Box::get();
    // The arguments are taken by value, so these additions stay local. --count prints a count per
    // matching file instead of the lines, and --no-messages keeps rg's errors out of the output.
    arguments << QStringLiteral("--count") << QStringLiteral("--no-messages") << box.folder();
    for (auto _ : state) {
        QProcess process;
        // A new process each iteration, so rg's start-up is inside the measured time.
        process.start(rg, arguments);
        // Waits with no time limit.
        process.waitForFinished(-1);
        benchmark::DoNotOptimize(process.readAllStandardOutput());
    }
}

void BM_BatchSearchWord(benchmark::State &state) { search(state, "桜並木", false); }
void BM_RipgrepWord(benchmark::State &state) { ripgrep(state, {QStringLiteral("-F"), QStringLiteral("桜並木")}); }
void BM_BatchSearchRegex(benchmark::State &state) { search(state, "会議.*記録", true); }
void BM_RipgrepRegex(benchmark::State &state) { ripgrep(state, {QStringLiteral("会議.*記録")}); }

} // namespace

// Real time is used because rg's work is done in a child process, whose CPU time this process
// would not count.
BENCHMARK(BM_BatchSearchWord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RipgrepWord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BatchSearchRegex)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RipgrepRegex)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
