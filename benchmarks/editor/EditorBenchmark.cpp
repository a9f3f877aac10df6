// The text editor beside a plain QPlainTextEdit doing the same, on papers of
// mixed Japanese and ASCII lines (about 50 bytes a line, some with marker
// pairs, a few long enough to wrap):
// - opening a paper of 1 MB and 10 MB: setting the text and the first paint;
// - the first keystroke after opening, and the steady keystroke of typing
//   at 100 KB, 1 MB and 10 MB (a character typed in the middle of the paper,
//   and the repaint);
// - typing and erasing by turns (x, then Backspace) at the same sizes.
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving
// to read medians of interleaved runs.

#include "editors/CEditEx.h"
#include "benchmarks/editor/QuietFrame.h"
#include "platform/gui/FontSubstitution.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <benchmark/benchmark.h>

#include <map>
#include <type_traits>

namespace {

constexpr int kBytesPerLine = 50;

// About that many bytes of paper, with the line break given.
const QString &paperText(qsizetype bytes, const QString &lineBreak)
{
    static std::map<std::pair<qsizetype, QString>, QString> cache;
    QString &text = cache[{bytes, lineBreak}];
    if (text.isEmpty()) {
        const QString words = QString::fromUtf8("今日の記録：the quick brown fox ｢大事｣ jumps 1234 ");
        const qsizetype lines = bytes / kBytesPerLine;
        for (qsizetype i = 0; i < lines; ++i) {
            text += words.repeated(i % 50 == 0 ? 4 : 1);
            text += lineBreak;
        }
    }
    return text;
}

void sendKey(QWidget &target, Qt::Key key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&target, &press);
    QApplication::processEvents();
}

// The editor as the frame sets it up: shown, with line numbers.
struct Editor
{
    QuietFrame frame;
    CEditEx editor{&frame};

    Editor()
    {
        editor.resize(800, 600);
        editor.show();
        editor.SetShowLineNumbers(TRUE);
        QApplication::processEvents();
    }
    void open(qsizetype bytes)
    {
        editor.SetText(paperText(bytes, QStringLiteral("\r\n")));
        QApplication::processEvents();
    }
    void moveToLine(int line)
    {
        const int pos = editor.HardLineStart(line);
        editor.SetSel(pos, pos);
    }
};

// The width the editor's text has beside its margins, for a paper of that
// size (the line-number margin grows with the lines).
int editorTextWidth(qsizetype bytes)
{
    static std::map<qsizetype, int> widths;
    if (!widths.count(bytes)) {
        Editor e;
        e.open(bytes);
        widths[bytes] = e.editor.viewport()->width();
    }
    return widths[bytes];
}

// A plain QPlainTextEdit whose text is as wide as the editor's, so that
// both wrap the same lines.
struct Plain
{
    QPlainTextEdit edit;

    Plain()
    {
        edit.resize(800, 600);
        edit.show();
        edit.setFont(MakeFont(QStringLiteral("ＭＳ ゴシック"), 14));
        QApplication::processEvents();
    }
    void open(qsizetype bytes)
    {
        const int width = editorTextWidth(bytes);
        edit.resize(edit.width() - (edit.viewport()->width() - width), 600);
        edit.setPlainText(paperText(bytes, QStringLiteral("\n")));
        QApplication::processEvents();
    }
    void moveToLine(int line)
    {
        edit.setTextCursor(QTextCursor(edit.document()->findBlockByNumber(line)));
    }
};

template <typename Widget>
QWidget &widgetOf(Widget &w)
{
    if constexpr (std::is_same_v<Widget, Editor>)
        return w.editor;
    else
        return w.edit;
}

template <typename Widget>
void BM_Open(benchmark::State &state)
{
    Widget w;
    for (auto _ : state)
        w.open(state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The line the keystroke benchmarks type in: the middle of the paper.
int middleLine(qsizetype bytes)
{
    return int(bytes / kBytesPerLine / 2);
}

// The first keystroke after opening, on the line the steady keystroke
// types in, so that the two differ only in what opening left to do.
template <typename Widget>
void BM_FirstKeystroke(benchmark::State &state)
{
    Widget w;
    for (auto _ : state) {
        state.PauseTiming();
        w.open(state.range(0));
        w.moveToLine(middleLine(state.range(0)));
        QApplication::processEvents();
        state.ResumeTiming();
        sendKey(widgetOf(w), Qt::Key_X, QStringLiteral("x"));
    }
}

// Typing in the middle of the paper, a line further every 20 characters, so
// that the line never grows into a wrap (a line that wraps anew makes Qt's
// layout look through every paragraph for the widest, in both widgets).
template <typename Widget>
void BM_Keystroke(benchmark::State &state)
{
    Widget w;
    w.open(state.range(0));
    int line = middleLine(state.range(0));
    w.moveToLine(line);
    int typed = 0;
    for (auto _ : state) {
        sendKey(widgetOf(w), Qt::Key_X, QStringLiteral("x"));
        if (++typed % 20 == 0) {
            state.PauseTiming();
            w.moveToLine(++line);
            QApplication::processEvents();
            state.ResumeTiming();
        }
    }
}

// x and Backspace by turns; one iteration is one key.
template <typename Widget>
void BM_TypeAndErase(benchmark::State &state)
{
    Widget w;
    w.open(state.range(0));
    w.moveToLine(middleLine(state.range(0)));
    bool erase = false;
    for (auto _ : state) {
        if (erase)
            sendKey(widgetOf(w), Qt::Key_Backspace, QString());
        else
            sendKey(widgetOf(w), Qt::Key_X, QStringLiteral("x"));
        erase = !erase;
    }
}

constexpr qsizetype k100K = 100 << 10;
constexpr qsizetype k1M = 1 << 20;
constexpr qsizetype k10M = 10 << 20;

} // namespace

BENCHMARK_TEMPLATE(BM_Open, Editor)->Unit(benchmark::kMillisecond)->Arg(k1M)->Arg(k10M);
BENCHMARK_TEMPLATE(BM_Open, Plain)->Unit(benchmark::kMillisecond)->Arg(k1M)->Arg(k10M);
BENCHMARK_TEMPLATE(BM_FirstKeystroke, Editor)->Unit(benchmark::kMicrosecond)->Arg(k1M)->Arg(k10M)->Iterations(10);
BENCHMARK_TEMPLATE(BM_FirstKeystroke, Plain)->Unit(benchmark::kMicrosecond)->Arg(k1M)->Arg(k10M)->Iterations(10);
BENCHMARK_TEMPLATE(BM_Keystroke, Editor)->Unit(benchmark::kMicrosecond)->Arg(k100K)->Arg(k1M)->Arg(k10M)->Iterations(2000);
BENCHMARK_TEMPLATE(BM_Keystroke, Plain)->Unit(benchmark::kMicrosecond)->Arg(k100K)->Arg(k1M)->Arg(k10M)->Iterations(2000);
BENCHMARK_TEMPLATE(BM_TypeAndErase, Editor)->Unit(benchmark::kMicrosecond)->Arg(k100K)->Arg(k1M)->Arg(k10M)->Iterations(2000);
BENCHMARK_TEMPLATE(BM_TypeAndErase, Plain)->Unit(benchmark::kMicrosecond)->Arg(k100K)->Arg(k1M)->Arg(k10M)->Iterations(2000);
