// Laying out a 100-page paper as the print tool does and printing it to
// PDF, beside QTextDocument::print of the same text to PDF; and a print
// file with 10,000 highlighted spans laid out and shown as the preview's
// first page, beside the same text without marks.

#include "platform/gui/FontSubstitution.h"
#include "printtool/PageLayout.h"

#include <QApplication>
#include <QPrintPreviewWidget>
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

// A paper of 10 paragraphs of 1,000 sentences (about 100 pages) with
// 10,000 highlighted spans, one in each sentence, marked as the main program
// marks them.
const PrintText &markedText()
{
    static const PrintText text = [] {
        QString marked = QStringLiteral("印を付けた紙の見出し");
        for (int paragraph = 1; paragraph <= 10; ++paragraph) {
            marked += QStringLiteral("\r\n");
            for (int sentence = 1; sentence <= 1000; ++sentence)
                marked += QStringLiteral("%1-%2 本文の文と%3印の付いた言葉%4があります。")
                              .arg(QString::number(paragraph), QString::number(sentence), QChar(1), QChar(2));
        }
        return PrintText::FromMarkedText(marked);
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

// From the print file's text to the preview showing its first page, as the
// print tool lays it out and previews it.
void previewFirstPage(benchmark::State &state, const PrintText &text)
{
    int spans = 0;
    int pages = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewWidget preview(&printer);
        const PageLayout layout(PRINTSETTINGS{}, text);
        QObject::connect(&preview, &QPrintPreviewWidget::paintRequested,
                         [&layout](QPrinter *target) { layout.Print(*target, true); });
        preview.updatePreview();
        pages = preview.pageCount();
        spans = int(text.spans.size());
    }
    state.counters["spans"] = spans;
    state.counters["pages"] = pages;
}

void BM_PreviewWith10000Spans(benchmark::State &state)
{
    previewFirstPage(state, markedText());
}

void BM_PreviewWithoutMarks(benchmark::State &state)
{
    PrintText plain;
    plain.text = markedText().text;
    previewFirstPage(state, plain);
}

} // namespace

BENCHMARK(BM_PageLayoutToPdf)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_QTextDocumentPrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PreviewWith10000Spans)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PreviewWithoutMarks)->Unit(benchmark::kMillisecond)->Iterations(3);
