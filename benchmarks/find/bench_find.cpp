// Find and replace with a regular expression over papers of 1 MB and
// 10 MB (their size in UTF-8) with many hits, over a 1 MB paper of one
// line, and line patterns with no hit over 10 MB: replace all and the hit
// list (FindPattern::ReplaceAll and ForEachHit, as the find dialog and the
// batch search use them), each beside PCRE2 with its JIT over the same text
// in memory, the subject checked once: pcre2_substitute for replace all, a
// loop of pcre2_match for the hit list.
// Run with --benchmark_repetitions=5
// --benchmark_enable_random_interleaving=true
// --benchmark_report_aggregates_only=true to read medians of interleaved
// runs, pinned to one core (taskset -c N).

#include "store/FindPattern.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr qsizetype kMegabyte = 1 << 20;

enum class Paper { ManyHits, OneLine, NoLineHit };

// Lines of mixed Japanese and ASCII of about 60 characters, from a fixed
// seed, until the paper's UTF-8 reaches megabytes: a and z in most lines,
// runs of hiragana, and every third line ending in x (ManyHits). OneLine
// is the same without its breaks; NoLineHit ends no line in x and starts
// none with it.
const QString &paper(Paper kind, int megabytes)
{
    static std::map<std::pair<Paper, int>, QString> cache;
    QString &text = cache[{kind, megabytes}];
    if (!text.isEmpty())
        return text;
    const QString pieces[] = {
        QStringLiteral("今日の記録"), QStringLiteral(" the quick brown fox "), QStringLiteral("ひらがなとカタカナ"),
        QStringLiteral("、"), QStringLiteral("。"), QStringLiteral("会議は lazy dog "), QStringLiteral("「引用」"),
        QStringLiteral(" jumps over "), QStringLiteral("見出しと本文"), QStringLiteral(" 2024-05-01 "),
        QStringLiteral("zebra"), QStringLiteral("それから"), QStringLiteral(" next "),
    };
    std::mt19937 random(2024);
    qsizetype utf8 = 0;
    for (int line = 0; utf8 < megabytes * kMegabyte; ++line) {
        QString l;
        while (l.size() < 58)
            l += pieces[random() % std::size(pieces)];
        if (kind != Paper::NoLineHit && line % 3 == 0)
            l += u'x';
        l += kind == Paper::OneLine ? QStringLiteral(" ") : QStringLiteral("\r\n");
        utf8 += l.toUtf8().size();
        text += l;
    }
    return text;
}

QString paperName(Paper kind, int megabytes)
{
    const char *names[] = {"many hits", "one line", "no hit"};
    return QStringLiteral("%1 MB %2").arg(megabytes).arg(QLatin1String(names[int(kind)]));
}

// One expression as the find dialog takes it and as PCRE2 takes it: ^ and
// $ patterns without a dot that takes breaks, the others with one.
struct Expression
{
    const char *find;
    const char *pcre2;
    bool dotAll;
};

void replaceAll(benchmark::State &state, Expression e, Paper kind, int megabytes)
{
    const QString &text = paper(kind, megabytes);
    const FindPattern pattern(QString::fromUtf8(e.find), {false, false, true});
    const QString replacement = QStringLiteral("<\\0>");
    int count = 0;
    for (auto _ : state) {
        const FindPattern::Replaced done = pattern.ReplaceAll(text, pattern.Prepare(text), replacement);
        benchmark::DoNotOptimize(done.text.constData());
        count = done.count;
    }
    state.counters["hits"] = count;
}

void hitList(benchmark::State &state, Expression e, Paper kind, int megabytes)
{
    const QString &text = paper(kind, megabytes);
    const FindPattern pattern(QString::fromUtf8(e.find), {false, false, true});
    int count = 0;
    for (auto _ : state) {
        count = 0;
        qsizetype sum = 0;
        pattern.ForEachHit(text, pattern.Prepare(text), false, [&](const FindHit &hit, int line) {
            ++count;
            sum += hit.pos + hit.length + line;
            return true;
        });
        benchmark::DoNotOptimize(sum);
    }
    state.counters["hits"] = count;
}

// PCRE2 with the same options as FindPattern: UTF, multiline, caseless.
struct Pcre2
{
    explicit Pcre2(Expression e)
    {
        const QString source = QString::fromUtf8(e.pcre2);
        int error = 0;
        PCRE2_SIZE offset = 0;
        const uint32_t options = PCRE2_UTF | PCRE2_MULTILINE | PCRE2_CASELESS | (e.dotAll ? PCRE2_DOTALL : 0);
        code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.utf16()), PCRE2_SIZE(source.size()), options,
                                 &error, &offset, nullptr));
        pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
        data.reset(pcre2_match_data_create_from_pattern(code.get(), nullptr));
    }
    std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code{nullptr, &pcre2_code_free};
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data{nullptr, &pcre2_match_data_free};
};

void pcre2Substitute(benchmark::State &state, Expression e, Paper kind, int megabytes)
{
    const QString &text = paper(kind, megabytes);
    Pcre2 re(e);
    const QString replacement = QStringLiteral("<$0>");
    std::vector<PCRE2_UCHAR> out(size_t(text.size()) * 3 + 16);
    int count = 0;
    for (auto _ : state) {
        PCRE2_SIZE length = out.size();
        count = pcre2_substitute(re.code.get(), reinterpret_cast<PCRE2_SPTR>(text.utf16()), PCRE2_SIZE(text.size()),
                                 0, PCRE2_SUBSTITUTE_GLOBAL, re.data.get(), nullptr,
                                 reinterpret_cast<PCRE2_SPTR>(replacement.utf16()), PCRE2_SIZE(replacement.size()),
                                 out.data(), &length);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["hits"] = count;
}

void pcre2HitList(benchmark::State &state, Expression e, Paper kind, int megabytes)
{
    const QString &text = paper(kind, megabytes);
    Pcre2 re(e);
    const auto subject = reinterpret_cast<PCRE2_SPTR>(text.utf16());
    const auto size = PCRE2_SIZE(text.size());
    int count = 0;
    for (auto _ : state) {
        count = 0;
        PCRE2_SIZE sum = 0;
        uint32_t check = 0; // the first call checks the subject
        for (PCRE2_SIZE at = 0; at <= size;) {
            if (pcre2_match(re.code.get(), subject, size, at, check, re.data.get(), nullptr) < 0)
                break;
            check = PCRE2_NO_UTF_CHECK;
            const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(re.data.get());
            ++count;
            sum += ovector[0] + ovector[1];
            at = ovector[1] > ovector[0] ? ovector[1] : ovector[1] + 1;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["hits"] = count;
}

void registerPair(const QString &what, Expression e, Paper kind, int megabytes)
{
    const QString name = QStringLiteral("%1 \"%2\" %3").arg(what, QString::fromUtf8(e.find), paperName(kind, megabytes));
    const bool replace = what == QLatin1String("replace all");
    benchmark::RegisterBenchmark(name.toUtf8().constData(), replace ? replaceAll : hitList, e, kind, megabytes)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((name + QStringLiteral(" PCRE2")).toUtf8().constData(),
                                 replace ? pcre2Substitute : pcre2HitList, e, kind, megabytes)
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    // Large buffers come from the heap at every size, so that the figures
    // measure the search rather than the kernel clearing fresh pages.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    const Expression manyHits[] = {
        {"a|z", "(*CRLF)a|z", true},
        {"[あ-ん]+", "(*CRLF)[あ-ん]+", true},
        {"x$", "(*CRLF)x$", false},
    };
    const Expression noHit[] = {
        {"x$", "(*CRLF)x$", false},
        {"^x", "(*CRLF)^x", false},
    };
    for (const QString &what : {QStringLiteral("replace all"), QStringLiteral("hit list")}) {
        for (const Expression &e : manyHits) {
            for (const int megabytes : {1, 10})
                registerPair(what, e, Paper::ManyHits, megabytes);
            registerPair(what, e, Paper::OneLine, 1);
        }
        for (const Expression &e : noHit)
            registerPair(what, e, Paper::NoLineHit, 10);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
