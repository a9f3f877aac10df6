// The clean-up of a captured page (FixCapturedHtml: links made absolute,
// scripts and active content taken out, the mark and the appendix) on pages
// of 5 MB and 10 MB, beside one pass of a bare tag tokenizer over the same
// page's bytes (UTF-8, as the capture receives them).

#include "dadided/CapturedHtml.h"

#include <QString>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <random>

namespace {

// A captured page of about the given size: entries with links, pictures,
// handlers, scripts, styles and Japanese text, from a fixed seed.
QString page(qsizetype size)
{
    const QString pieces[] = {
        QStringLiteral("<div class=\"entry\"><a href=\"../item/%1.html\" onclick=\"track(%1)\">記事のタイトル %1</a>\r\n"),
        QStringLiteral("<img src=\"/img/p%1.png\" alt=\"写真 %1\" width=\"120\"><br>\r\n"),
        QStringLiteral("<p>本文のテキストが続きます。Some English text &amp; more, 数字 %1 と記号「」。</p>\r\n"),
        QStringLiteral("<script type=\"text/javascript\">var x%1 = '<b>' + %1;</script>\r\n"),
        QStringLiteral("<td background=\"bg%1.gif\" style=\"background-image: url('t%1.png');\">セル</td>\r\n"),
        QStringLiteral("<a href=\"http://other.example/%1?a=1&amp;b=2\">外部</a> <a href=\"#top\">上へ</a></div>\r\n"),
    };
    std::mt19937 random(1234);
    QString html = QStringLiteral("<html><head><title>取り込んだページ</title>"
                                  "<base href=\"http://base.example/dir/sub/\"></head><body>\r\n");
    int n = 0;
    while (html.size() < size)
        html += pieces[random() % std::size(pieces)].arg(++n);
    html += QStringLiteral("</body></html>");
    return html;
}

// Pages of about 5 and 10 MB as UTF-8.
const QString &pageOf(qsizetype megabytes)
{
    static const QString five = page(5 * 1024 * 1024 * 3 / 4);
    static const QString ten = page(10 * 1024 * 1024 * 3 / 4);
    return megabytes == 5 ? five : ten;
}

const QByteArray &bytesOf(qsizetype megabytes)
{
    static const QByteArray five = pageOf(5).toUtf8();
    static const QByteArray ten = pageOf(10).toUtf8();
    return megabytes == 5 ? five : ten;
}

void BM_CleanCapturedPage(benchmark::State &state)
{
    const QString &html = pageOf(state.range(0));
    CapturedHtml::Options options;
    options.pageAddress = QStringLiteral("http://host.example/a/b/page.html");
    options.dateText = QStringLiteral("2024年5月1日（水）");
    for (auto _ : state)
        benchmark::DoNotOptimize(CapturedHtml::FixCapturedHtml(html, options).page.size());
    state.SetBytesProcessed(state.iterations() * bytesOf(state.range(0)).size());
}

// The peer: one pass over the bytes finding every tag, its name and its
// end (quotes respected), and nothing else.
void BM_BareTagTokenizer(benchmark::State &state)
{
    const QByteArray &html = bytesOf(state.range(0));
    const char *p = html.constData();
    const qsizetype n = html.size();
    for (auto _ : state) {
        qsizetype tags = 0;
        qsizetype names = 0;
        for (qsizetype i = 0; i < n;) {
            if (p[i] != '<') {
                ++i;
                continue;
            }
            ++i;
            while (i < n && ((p[i] | 0x20) >= 'a' && (p[i] | 0x20) <= 'z')) {
                ++names;
                ++i;
            }
            while (i < n && p[i] != '>') {
                if (p[i] == '"' || p[i] == '\'') {
                    const char quote = p[i++];
                    while (i < n && p[i] != quote)
                        ++i;
                }
                ++i;
            }
            ++tags;
        }
        benchmark::DoNotOptimize(tags + names);
    }
    state.SetBytesProcessed(state.iterations() * html.size());
}

} // namespace

BENCHMARK(BM_CleanCapturedPage)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTagTokenizer)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Large buffers come from the heap for both sizes: otherwise the 5 MB
    // page's output is taken from memory freed by the run before while the
    // 10 MB page's is mapped afresh every time, and the figures would
    // measure the kernel clearing pages rather than the clean-up.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
