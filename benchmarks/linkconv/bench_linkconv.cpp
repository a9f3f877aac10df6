// The link converter's relative mode over 1,000 saved pages with 20 image
// links each, beside reading the same pages and writing them back unchanged
// through the atomic writer.

#include "linkconv/ConvertWorker.h"
#include "linkconv/PageLibrary.h"
#include "platform/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kPages = 1000;
constexpr int kImages = 20;

struct Corpus
{
    QTemporaryDir root;
    QString central;
    QByteArray page; // every page's bytes before the conversion
    int boxes = 0;

    Corpus()
    {
        central = root.filePath(QStringLiteral("HtmlImage"));
        QDir().mkpath(central);
        std::mt19937 random(7);
        for (int i = 0; i < kImages; ++i) {
            QByteArray image(4096, Qt::Uninitialized);
            for (char &c : image)
                c = char(random());
            QFile file(QStringLiteral("%1/image%2.gif").arg(central).arg(i));
            file.open(QIODevice::WriteOnly);
            file.write(image);
        }
        page = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
               "<title>取り込んだページ</title></head><body>\r\n";
        for (int i = 0; i < kImages; ++i) {
            page += QStringLiteral("<p>日本語の段落です。画像の前後に文章があります。ひらがなとカタカナと漢字。</p>\r\n")
                        .toUtf8();
            page += "<img src=\"" + central.toUtf8() + "/image" + QByteArray::number(i) + ".gif\" alt=\"image\">\r\n";
        }
        page += "</body></html>\r\n";
    }

    // A new box of the saved pages, so that no run finds another's results.
    QStringList NewBox()
    {
        const QString box = root.filePath(QStringLiteral("box%1").arg(boxes++));
        QDir().mkpath(box);
        QStringList pages;
        for (int i = 0; i < kPages; ++i) {
            pages.append(QStringLiteral("%1/page%2.html").arg(box).arg(i));
            QFile file(pages.back());
            file.open(QIODevice::WriteOnly);
            file.write(page);
        }
        return pages;
    }
};

Corpus &corpus()
{
    static Corpus c;
    return c;
}

// The run as the converter's worker makes it, on its thread.
void BM_RelativeMode(benchmark::State &state)
{
    Corpus &c = corpus();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<ConvertWorker::Item> items;
        for (const QString &path : c.NewBox())
            items.push_back({int(items.size()), path, 0});
        ConvertWorker worker(ConvertWorker::Relative, std::move(items), c.central);
        int converted = 0;
        QObject::connect(
            &worker, &ConvertWorker::FileDone, &worker,
            [&](int, int result) { converted += result == PageLibrary::kConverted; }, Qt::DirectConnection);
        state.ResumeTiming();
        worker.start();
        worker.wait();
        if (converted != kPages)
            state.SkipWithError("a page was not converted");
    }
}

void BM_ReadAndWriteUnchanged(benchmark::State &state)
{
    Corpus &c = corpus();
    for (auto _ : state) {
        state.PauseTiming();
        const QStringList pages = c.NewBox();
        state.ResumeTiming();
        for (const QString &path : pages) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            const QByteArray bytes = file.readAll();
            file.close();
            if (!AtomicFile::write(path, bytes))
                state.SkipWithError("a page was not written");
        }
    }
}

} // namespace

// The disk's speed varies with what else runs: the medians of several
// repetitions are what to compare.
BENCHMARK(BM_RelativeMode)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadAndWriteUnchanged)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
