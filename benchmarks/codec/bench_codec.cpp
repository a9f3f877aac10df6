// Detect-and-decode of 10 KB, 1 MB and 20 MB of Japanese text in Shift_JIS,
// EUC-JP and UTF-8, each beside uchardet and iconv alone on the same bytes,
// the sampled vote on short texts, and the load and save of a 1 MB paper.

#include "platform/VopaSet.h"
#include "store/CFileSet.h"
#include "store/PaperLoader.h"
#include "store/codec/CTextCodeConverter.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <iconv.h>
#include <uchardet/uchardet.h>

#include <map>
#include <memory>
#include <random>

namespace {

constexpr qsizetype kBytes = 1 << 20;

// Paper-like Japanese of about that many bytes (in two-byte codes): kanji,
// kana, punctuation, Latin words and line breaks, built from a fixed seed.
QString japaneseText(qsizetype bytes)
{
    static std::map<qsizetype, QString> cache;
    QString &text = cache[bytes];
    if (text.isEmpty()) {
        const QString pieces[] = {
            QStringLiteral("日本語の文章"), QStringLiteral("ひらがなとカタカナ"), QStringLiteral("、"),
            QStringLiteral("。"), QStringLiteral("漢字"), QStringLiteral(" Vopa 2.9 "), QStringLiteral("「引用」"),
            QStringLiteral("①～③"), QStringLiteral("ﾊﾝｶｸ"), QStringLiteral("\r\n"), QStringLiteral("見出しと本文"),
        };
        std::mt19937 random(1234);
        while (text.size() < bytes / 2)
            text += pieces[random() % std::size(pieces)];
    }
    return text;
}

const QByteArray &bytesIn(const char *code, qsizetype size = kBytes)
{
    static std::map<std::pair<std::string, qsizetype>, QByteArray> cache;
    QByteArray &bytes = cache[{code, size}];
    if (bytes.isEmpty()) {
        CTextCodeConverter converter;
        converter.ConvertToCharset(code, japaneseText(size), bytes);
        bytes.truncate(size);
        // Whole characters only: cut back to the last line end.
        bytes.truncate(bytes.lastIndexOf('\n') + 1);
    }
    return bytes;
}

// Settings of the benchmark's own, never the user's.
QTemporaryDir &settingsFolder()
{
    static QTemporaryDir dir;
    static const bool once = [] {
        VopaSet::useFile(dir.filePath(QStringLiteral("registry.ini")));
        return true;
    }();
    (void)once;
    return dir;
}

void detectAndDecode(benchmark::State &state, const char *code)
{
    settingsFolder();
    const QByteArray &bytes = bytesIn(code, state.range(0));
    CTextCodeConverter converter;
    for (auto _ : state) {
        // Detection reads the bytes where it checks its answer; that reading
        // is the paper's.
        QString name, text;
        std::optional<QString> reading;
        converter.DetectCharset(bytes, name, &reading);
        if (reading)
            text = std::move(*reading);
        else
            converter.ConvertToUnicode(name, bytes, text);
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// One of the converter's detections on size bytes in code.
template <typename Detect>
void detectWith(benchmark::State &state, const char *code, qsizetype size, Detect detect)
{
    settingsFolder();
    const QByteArray &bytes = bytesIn(code, size);
    CTextCodeConverter converter;
    for (auto _ : state) {
        QString name;
        detect(converter, bytes, name);
        benchmark::DoNotOptimize(name.constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The two halves apart, to see where the time goes.
void detectOnly(benchmark::State &state, const char *code)
{
    detectWith(state, code, kBytes,
               [](CTextCodeConverter &converter, const QByteArray &bytes, QString &name) {
                   converter.DetectCharset(bytes, name);
               });
}

void decodeOnly(benchmark::State &state, const char *code)
{
    settingsFolder();
    const QByteArray &bytes = bytesIn(code);
    CTextCodeConverter converter;
    for (auto _ : state) {
        QString text;
        converter.ConvertToUnicode(code, bytes, text);
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The sampled vote that settles the DOS answers of the platform detector
// and the older programs' Shift_JIS answers.
void sampledVote(benchmark::State &state, const char *code)
{
    detectWith(state, code, state.range(0),
               [](CTextCodeConverter &converter, const QByteArray &bytes, QString &name) {
                   converter.DetectCharsetBySampling(bytes, name);
               });
}

void bareLibraries(benchmark::State &state, const char *code)
{
    const QByteArray &bytes = bytesIn(code, state.range(0));
    for (auto _ : state) {
        // A fresh output each time, as every decode of a paper has (left
        // uninitialised, as the converter's own is).
        const size_t outSize = size_t(bytes.size()) * 2 + 16;
        std::unique_ptr<char[]> out(new char[outSize]);
        uchardet_t detector = uchardet_new();
        uchardet_handle_data(detector, bytes.constData(), size_t(bytes.size()));
        uchardet_data_end(detector);
        const std::string name = uchardet_get_charset(detector);
        uchardet_delete(detector);
        // The iconv codes that hold the Microsoft characters, as the
        // converter uses them.
        const char *iconvName = name == "SHIFT_JIS" ? "CP932" : name == "EUC-JP" ? "EUC-JP-MS" : name.c_str();
        iconv_t cd = iconv_open("UTF-16LE", iconvName);
        char *in = const_cast<char *>(bytes.constData());
        size_t inLeft = size_t(bytes.size());
        char *o = out.get();
        size_t outLeft = outSize;
        iconv(cd, &in, &inLeft, &o, &outLeft);
        iconv_close(cd);
        if (inLeft != 0)
            state.SkipWithError("iconv stopped early");
        benchmark::DoNotOptimize(out.get());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void loadThenSave(benchmark::State &state, const char *code)
{
    QTemporaryDir &dir = settingsFolder();
    const QString box = dir.filePath(QStringLiteral("box"));
    QDir().mkpath(box);
    const QString path = box + QStringLiteral("/paper.txt");
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytesIn(code));
    file.close();

    CFileSet files;
    CTextCodeConverter converter;
    files.SetCodeConverter(&converter);
    PaperLoader loader(files, converter);
    files.Reload(box);
    files.SetCurSel(files.FindPaper(QStringLiteral("paper.txt")));
    for (auto _ : state) {
        const LoadedPaper paper = loader.LoadPaperText(path, QStringLiteral("paper"), QStringLiteral(".txt"));
        const QString text = PaperText::MarkersForSave(paper.text.mid(paper.text.indexOf(u'\n') + 1), ".txt");
        if (!files.SavePaperText(text, QString(), TRUE, QString(), loader.OpenFormat()))
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(state.iterations() * bytesIn(code).size());
}

} // namespace

// Each size of each code beside its peer.
#define VOPA_DETECT_BESIDE_PEER(name, code)                                                                  \
    BENCHMARK_CAPTURE(detectAndDecode, name, code)->Unit(benchmark::kMillisecond)->Arg(10 << 10)->Arg(1 << 20)->Arg(20 << 20); \
    BENCHMARK_CAPTURE(bareLibraries, name, code)->Unit(benchmark::kMillisecond)->Arg(10 << 10)->Arg(1 << 20)->Arg(20 << 20)
VOPA_DETECT_BESIDE_PEER(shift_jis, "shift-jis");
VOPA_DETECT_BESIDE_PEER(euc_jp, "euc-jp");
VOPA_DETECT_BESIDE_PEER(utf_8, "utf-8");
BENCHMARK_CAPTURE(detectOnly, shift_jis, "shift-jis")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeOnly, shift_jis, "shift-jis")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(detectOnly, euc_jp, "euc-jp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeOnly, euc_jp, "euc-jp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sampledVote, shift_jis, "shift-jis")->Unit(benchmark::kMicrosecond)->Arg(1 << 10)->Arg(10 << 10);
BENCHMARK_CAPTURE(sampledVote, euc_jp, "euc-jp")->Unit(benchmark::kMicrosecond)->Arg(1 << 10)->Arg(10 << 10);
BENCHMARK_CAPTURE(loadThenSave, shift_jis, "shift-jis")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadThenSave, utf_8, "utf-8")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
