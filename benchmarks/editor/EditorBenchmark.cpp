// One typed character in a paper of about 1 MB and 20,000 lines: the
// editor (its change handling, marker-pair table and the repaint of the
// visible lines) beside a plain QPlainTextEdit doing the same.

#include "editors/CEditEx.h"
#include "editors/CEditFrame.h"
#include "platform/gui/FontSubstitution.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <benchmark/benchmark.h>

namespace {

class QuietFrame : public CEditFrame
{
public:
    QString GetOpenPaperExt() const override { return QStringLiteral(".txt"); }
    bool GetOpenPaperWriteDate(QDate &) const override { return false; }
    bool IsEditLink() const override { return false; }
    bool IsLinkBoxMode() const override { return false; }
    int GetViewMode() const override { return 2; }
    void MakeBackupCopy() override {}
    void ArmSaveTimer(int) override {}
    void StopLoaderThreads() override {}
    void UpdateStatusInfo(int) override {}
    void ShowStatusParts() override {}
    QString FormatDateString() const override { return {}; }
    QString GetDataRoot() const override { return {}; }
    QString DecodeText(const QByteArray &bytes) const override { return QString::fromUtf8(bytes); }
};

// About 1 MB: 20,000 lines of mixed Japanese and ASCII, some with marker
// pairs, a few long enough to wrap.
QString paperText(const QString &lineBreak)
{
    const QString words = QString::fromUtf8("今日の記録：the quick brown fox ｢大事｣ jumps 1234 ");
    QString text;
    for (int i = 0; i < 20000; ++i) {
        text += words.repeated(i % 50 == 0 ? 4 : 1);
        text += lineBreak;
    }
    return text;
}

void typeInto(QWidget &target, benchmark::State &state, const std::function<void(int)> &moveToLine)
{
    int typed = 0;
    int line = 10000;
    moveToLine(line);
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(&target, &press);
        QApplication::processEvents();
        if (++typed % 40 == 0) {
            state.PauseTiming();
            moveToLine(++line);
            QApplication::processEvents();
            state.ResumeTiming();
        }
    }
}

void BM_TypeInEditor(benchmark::State &state)
{
    QuietFrame frame;
    CEditEx editor(&frame);
    editor.resize(800, 600);
    editor.show();
    editor.SetShowLineNumbers(TRUE);
    editor.SetText(paperText(QStringLiteral("\r\n")));
    QApplication::processEvents();
    typeInto(editor, state, [&](int line) {
        const int pos = editor.LineIndex(line);
        editor.SetSel(pos, pos);
    });
}

void BM_TypeInPlainTextEdit(benchmark::State &state)
{
    QPlainTextEdit edit;
    edit.resize(800, 600);
    edit.show();
    edit.setFont(MakeFont(QStringLiteral("ＭＳ ゴシック"), 14));
    edit.setPlainText(paperText(QStringLiteral("\n")));
    QApplication::processEvents();
    typeInto(edit, state, [&](int line) {
        QTextCursor c(edit.document()->findBlockByLineNumber(line));
        edit.setTextCursor(c);
    });
}

} // namespace

BENCHMARK(BM_TypeInEditor)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_TypeInPlainTextEdit)->Unit(benchmark::kMicrosecond)->Iterations(3000);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
