// A paper of 10 and 50 MB of Japanese lines in UTF-8, opened and typed in
// through the main window (the paper road reads, decodes and shows it; each
// key goes through the editor, the keystroke timer's save and naming, the
// backup, the strips and the links to other papers), beside a plain
// QPlainTextEdit program that reads the same file, shows it in the same
// font and width and is typed into the same way:
// - opening: from the click to the first paint of the paper;
// - a keystroke: a character typed in the middle of the paper and painted;
// - a keystroke after a pause: the key comes 320 ms after the one before,
//   once the keystroke timer has run out, and is timed from its press to
//   its paint, whatever the window's thread was doing meanwhile; the
//   slowest of the keys typed 50 ms apart for two seconds after it is
//   worst_ms;
// - rest: from the paper's first paint until the window's thread rests
//   (its last stretch of 500 ms busy above a tenth), by the CPU time it
//   takes (tests/support/ThreadRest); all_s is the same for every thread
//   of the process, cpu_s and all_cpu_s the CPU time they took meanwhile;
// - memory: what a process of each holds (rss_MB) once the paper is open,
//   the process has come to rest, a few keys are typed and the pause has
//   saved them, and the most it held (peak_MB), each in a process of its
//   own.
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving
// --benchmark_report_aggregates_only to read medians of interleaved runs.

#include "app/frame/CMainFrame.h"
#include "app/hosts/FrameHost.h"
#include "editors/CEditEx.h"
#include "platform/VopaSet.h"
#include "platform/gui/Prompt.h"
#include "store/CTopic.h"
#include "tests/support/MemoryUse.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ThreadRest.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <type_traits>

namespace {

const QString kPaperName = QStringLiteral("大きな紙の記録.txt");
const QString kOtherName = QStringLiteral("小さな紙.txt");
constexpr int kPauseMs = 320;
const QString kTyped = QStringLiteral("あ");

// About that many bytes of Japanese lines of 8 to 30 words, the same for
// every run.
QByteArray paperBytes(qsizetype bytes)
{
    static const char *const words[] = {"今日", "は", "天気", "が", "良い", "ので", "散歩", "に", "出かけ", "ました",
                                        "。", "明日", "会議", "資料", "を", "準備", "する", "必要", "があり", "ます",
                                        "、", "東京", "大阪", "電車", "駅", "から", "歩いて", "五分", "です", "ｶﾀｶﾅ",
                                        "カタカナ", "ひらがな", "漢字", "記録", "「", "」", "２０２４年", "メモ"};
    constexpr quint32 kWords = sizeof(words) / sizeof(words[0]);
    quint32 seed = 7;
    const auto next = [&seed](quint32 n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    QByteArray text = "大きな紙の記録\n";
    text.reserve(bytes + 256);
    while (text.size() < bytes) {
        for (quint32 w = 8 + next(23); w > 0; --w)
            text += words[next(kWords)];
        text += '\n';
    }
    return text;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void sendKey(QWidget &target, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
    QApplication::sendEvent(&target, &release);
    QApplication::processEvents();
}

constexpr QSize kWindowSize(1000, 700);

// The main window over one box that holds the paper and a small one.
struct Frame
{
    QTemporaryDir data;
    QString box = data.filePath(QStringLiteral("Box"));
    Prompt::Script script;
    std::unique_ptr<CMainFrame> frame;

    explicit Frame(qsizetype bytes)
    {
        QDir().mkpath(box);
        const QString trash = data.filePath(QStringLiteral("Trash"));
        QDir().mkpath(trash);
        writeFile(box + QLatin1Char('/') + kPaperName, paperBytes(bytes));
        writeFile(box + QLatin1Char('/') + kOtherName, "小さな紙\n一行だけ。\n");
        VopaSet::instance().removeSection(QStringLiteral("Tray"));
        __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
        frame = std::make_unique<CMainFrame>();
        addBox(QStringLiteral("Box"), box, 0, 1000);
        addBox(QStringLiteral("ゴミ箱"), trash, 1, 2000);
        frame->SaveTopics();
        if (!frame->Create())
            std::abort();
        frame->SelectBox(0, 0, 1, 1, 1);
        frame->LoadWindow(0, SW_SHOWNORMAL);
        frame->resize(kWindowSize);
        QApplication::processEvents();
    }
    ~Frame()
    {
        frame.reset();
        for (const char *section : {"Tray", "Recent", "Option", "Setting", "RecentSel2"})
            VopaSet::instance().removeSection(QString::fromLatin1(section));
    }

    void addBox(const QString &name, const QString &path, int type, int id)
    {
        CTopic topic;
        topic.SetName(name);
        topic.SetPath(path);
        topic.SetType(type);
        topic.SetID(id);
        frame->AddTopic(topic);
    }

    CEditEx &editor() const { return *frame->Editor(); }
    QWidget &keyTarget() const { return editor(); }
    void openPaper(const QString &name)
    {
        if (!frame->OpenPaper(frame->FindPaper(name), TRUE, FALSE))
            std::abort();
        QApplication::processEvents();
    }
    void leave() { openPaper(kOtherName); }
    void open() { openPaper(kPaperName); }
    void moveToLine(int line)
    {
        const int pos = editor().HardLineStart(line);
        editor().SetSel(pos, pos);
    }
    int lineCount() const { return editor().HardLineCount(); }
    int textLength() const { return editor().GetWindowTextLength(); }
    bool saving() const { return frame->IsTimerRunning(FrameHost::kAutoSaveTimer); }
    // Whether the paper's file holds what was typed.
    bool saved(qint64 bytesBefore) const { return QFileInfo(box + QLatin1Char('/') + kPaperName).size() > bytesBefore; }
    qint64 fileBytes() const { return QFileInfo(box + QLatin1Char('/') + kPaperName).size(); }
};

// What the editor looks like in the main window: the plain editor takes
// its font and the width of its text.
struct EditorLook
{
    QFont font;
    QSize viewport;
};

const EditorLook &editorLook()
{
    static const EditorLook look = [] {
        Frame f(1000);
        f.open();
        return EditorLook{f.editor().font(), f.editor().viewport()->size()};
    }();
    return look;
}

// A plain QPlainTextEdit program: reads the file, decodes it and shows it.
struct Plain
{
    QString path;
    QPlainTextEdit edit;

    Plain(qsizetype bytes, const EditorLook &look)
        : path(QDir::temp().filePath(QStringLiteral("vopa-bench-plain-%1.txt").arg(bytes)))
    {
        writeFile(path, paperBytes(bytes));
        edit.setFont(look.font);
        edit.resize(look.viewport + QSize(2 * edit.frameWidth(), 2 * edit.frameWidth()));
        edit.show();
        QApplication::processEvents();
        edit.resize(edit.size() + look.viewport - edit.viewport()->size());
        QApplication::processEvents();
    }
    ~Plain() { QFile::remove(path); }

    QWidget &keyTarget() { return edit; }
    void leave()
    {
        edit.clear();
        QApplication::processEvents();
    }
    void open()
    {
        edit.setPlainText(QString::fromUtf8(readFile(path)));
        QApplication::processEvents();
    }
    void moveToLine(int line) { edit.setTextCursor(QTextCursor(edit.document()->findBlockByNumber(line))); }
    int lineCount() const { return edit.document()->blockCount(); }
    int textLength() const { return edit.document()->characterCount(); }
    bool saving() const { return false; }
    bool saved(qint64) const { return true; }
    qint64 fileBytes() const { return 0; }
};

template <typename Widget>
std::unique_ptr<Widget> make(qsizetype bytes)
{
    if constexpr (std::is_same_v<Widget, Frame>)
        return std::make_unique<Frame>(bytes);
    else
        return std::make_unique<Plain>(bytes, editorLook());
}

template <typename Widget>
void BM_Open(benchmark::State &state)
{
    const auto w = make<Widget>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        w->leave();
        state.ResumeTiming();
        w->open();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Typing in the middle of the paper, a line further every 20 characters.
template <typename Widget>
void BM_Keystroke(benchmark::State &state)
{
    const auto w = make<Widget>(state.range(0));
    w->open();
    int line = w->lineCount() / 2;
    w->moveToLine(line);
    int typed = 0;
    for (auto _ : state) {
        sendKey(w->keyTarget(), kTyped);
        if (++typed % 20 == 0) {
            state.PauseTiming();
            w->moveToLine(++line);
            QApplication::processEvents();
            state.ResumeTiming();
        }
    }
}

// Presses a key at pressAt (on clock) and answers how long it took from
// then until it was handled and painted, whatever the window's thread was
// doing meanwhile.
template <typename Widget>
qint64 keyAt(Widget &w, const QElapsedTimer &clock, qint64 pressAt)
{
    while (clock.nsecsElapsed() < pressAt)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    sendKey(w.keyTarget(), kTyped);
    return clock.nsecsElapsed() - pressAt;
}

// A key, a pause of 320 ms in which the window does what it does after
// the last key (the keystroke timer runs out at 300 ms), and the next key,
// timed from the moment it is pressed; then two seconds of keys 50 ms
// apart, the slowest of which is worst_ms.
template <typename Widget>
void BM_KeyAfterPause(benchmark::State &state)
{
    const auto w = make<Widget>(state.range(0));
    w->open();
    w->moveToLine(w->lineCount() / 2);
    QElapsedTimer clock;
    clock.start();
    qint64 worst = 0;
    for (auto _ : state) {
        sendKey(w->keyTarget(), kTyped);
        const qint64 pressAt = clock.nsecsElapsed() + qint64(kPauseMs) * 1000000;
        state.SetIterationTime(double(keyAt(*w, clock, pressAt)) / 1e9);
        for (int k = 1; k <= 40; ++k)
            worst = std::max(worst, keyAt(*w, clock, pressAt + qint64(k) * 50000000));
    }
    state.counters["worst_ms"] = double(worst) / 1e6;
}

// From the paper's first paint until the window's thread rests, beside
// every thread of the process; each run opens the paper afresh after
// leaving it and letting the leaving settle.
template <typename Widget>
void BM_Rest(benchmark::State &state)
{
    const auto w = make<Widget>(state.range(0));
    ThreadRest::Rest rest;
    for (auto _ : state) {
        w->leave();
        ThreadRest::Watch(1000);
        w->open();
        rest = ThreadRest::Watch();
        if (!rest.quiet) {
            state.SkipWithError("the process did not come to rest");
            return;
        }
        state.SetIterationTime(rest.windowRestS);
    }
    state.counters["all_s"] = rest.processRestS;
    state.counters["cpu_s"] = rest.windowCpuS;
    state.counters["all_cpu_s"] = rest.processCpuS;
}

constexpr qsizetype k10M = 10 << 20;
constexpr qsizetype k50M = 50 << 20;

// ---- memory, each side in a process of its own

const char kMemoryChild[] = "--memory-of=";

// In the child: opens the paper, lets the process come to rest, types,
// lets the pause's save land and the process rest again, and prints what
// it holds and the most it held.
template <typename Widget>
int reportMemory(qsizetype bytes, const EditorLook &look)
{
    std::unique_ptr<Widget> w;
    if constexpr (std::is_same_v<Widget, Frame>)
        w = std::make_unique<Frame>(bytes);
    else
        w = std::make_unique<Plain>(bytes, look);
    w->open();
    ThreadRest::Watch();
    const qint64 bytesBefore = w->fileBytes();
    w->moveToLine(w->lineCount() / 2);
    for (int i = 0; i < 10; ++i)
        sendKey(w->keyTarget(), kTyped);
    QElapsedTimer waited;
    waited.start();
    while (!w->saved(bytesBefore) && waited.elapsed() < 300000)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    if (!w->saved(bytesBefore))
        return 1;
    ThreadRest::Watch();
    std::printf("%lld %lld\n", MemoryUse::statusKiB("VmRSS"), MemoryUse::statusKiB("VmHWM"));
    return 0;
}

template <typename Widget>
void BM_Memory(benchmark::State &state)
{
    const EditorLook &look = editorLook();
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kMemoryChild) + (std::is_same_v<Widget, Frame> ? "frame" : "plain"),
                     QString::number(state.range(0)), look.font.toString(), QString::number(look.viewport.width()),
                     QString::number(look.viewport.height())});
        if (!child.waitForFinished(900000) || child.exitCode() != 0) {
            state.SkipWithError("the child did not report");
            return;
        }
        const QList<QByteArray> kib = child.readAllStandardOutput().trimmed().split(' ');
        state.counters["rss_MB"] = double(kib.value(0).toLongLong()) / 1024;
        state.counters["peak_MB"] = double(kib.value(1).toLongLong()) / 1024;
    }
}

int memoryChild(int argc, char **argv)
{
    const QByteArray side = QByteArray(argv[1]).mid(int(std::strlen(kMemoryChild)));
    const qsizetype bytes = QByteArray(argv[2]).toLongLong();
    EditorLook look;
    if (argc > 5) {
        look.font.fromString(QString::fromUtf8(argv[3]));
        look.viewport = QSize(QByteArray(argv[4]).toInt(), QByteArray(argv[5]).toInt());
    }
    return side == "frame" ? reportMemory<Frame>(bytes, look) : reportMemory<Plain>(bytes, look);
}

} // namespace

BENCHMARK_TEMPLATE(BM_Open, Frame)->Unit(benchmark::kMillisecond)->Arg(k10M)->Arg(k50M)->Iterations(1);
BENCHMARK_TEMPLATE(BM_Open, Plain)->Unit(benchmark::kMillisecond)->Arg(k10M)->Arg(k50M)->Iterations(1);
BENCHMARK_TEMPLATE(BM_Keystroke, Frame)->Unit(benchmark::kMicrosecond)->Arg(k10M)->Arg(k50M)->Iterations(200);
BENCHMARK_TEMPLATE(BM_Keystroke, Plain)->Unit(benchmark::kMicrosecond)->Arg(k10M)->Arg(k50M)->Iterations(200);
BENCHMARK_TEMPLATE(BM_KeyAfterPause, Frame)->Unit(benchmark::kMillisecond)->Arg(k10M)->Arg(k50M)->Iterations(5)->UseManualTime();
BENCHMARK_TEMPLATE(BM_KeyAfterPause, Plain)->Unit(benchmark::kMillisecond)->Arg(k10M)->Arg(k50M)->Iterations(5)->UseManualTime();
BENCHMARK_TEMPLATE(BM_Rest, Frame)->Unit(benchmark::kMillisecond)->Arg(k10M)->Arg(k50M)->Iterations(1)->UseManualTime();
BENCHMARK_TEMPLATE(BM_Rest, Plain)->Unit(benchmark::kMillisecond)->Arg(k10M)->Arg(k50M)->Iterations(1)->UseManualTime();
BENCHMARK_TEMPLATE(BM_Memory, Frame)->Unit(benchmark::kMillisecond)->Arg(k10M)->Arg(k50M)->Iterations(1);
BENCHMARK_TEMPLATE(BM_Memory, Plain)->Unit(benchmark::kMillisecond)->Arg(k10M)->Arg(k50M)->Iterations(1);

int main(int argc, char **argv)
{
    // The settings, boxes and backups of the main window go into a home
    // of the run's own, never the user's.
    TestEnvironment::isolate();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 2 && std::strncmp(argv[1], kMemoryChild, std::strlen(kMemoryChild)) == 0)
        return memoryChild(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TestEnvironment::cleanup();
    return 0;
}
