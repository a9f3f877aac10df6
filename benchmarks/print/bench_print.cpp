// Laying out a 100-page paper as the print tool does and printing it to
// PDF, beside QTextDocument::print of the same text to PDF.

#include "platform/gui/FontSubstitution.h"
#include "printtool/PageLayout.h"

#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

// 4,600 lines: 100 pages of 46 lines at the default settings.
const QString &paperText()
{
    static const QString text = [] {
        QString t = QStringLiteral("百ページの紙の見出し\r\n");
        for (int i = 1; i < 4600; ++i)
            t += QStringLiteral("%1 行目：日本語の本文と English words が並ぶ行です。\r\n").arg(i);
        t.chop(2);
        return t;
    }();
    return text;
}

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

void pdfPrinter(QPrinter &printer, const char *name)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder().filePath(QLatin1String(name)));
}

void BM_PageLayoutToPdf(benchmark::State &state)
{
    PrintText text;
    text.text = paperText();
    int pages = 0;
    for (auto _ : state) {
        const PageLayout layout(PRINTSETTINGS{}, text);
        QPrinter printer(QPrinter::HighResolution);
        pdfPrinter(printer, "layout.pdf");
        layout.Print(printer, false);
        pages = layout.PageCount();
    }
    state.counters["pages"] = pages;
}

void BM_QTextDocumentPrintToPdf(benchmark::State &state)
{
    for (auto _ : state) {
        QTextDocument document;
        document.setDefaultFont(MakeFont(QStringLiteral("ＭＳ 明朝"), 10));
        document.setPlainText(paperText());
        QPrinter printer(QPrinter::HighResolution);
        pdfPrinter(printer, "document.pdf");
        document.print(&printer);
    }
}

} // namespace

BENCHMARK(BM_PageLayoutToPdf)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_QTextDocumentPrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(5);
