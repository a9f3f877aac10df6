#pragma once

#include <QMargins>
#include <QPageSize>
#include <QSize>
#include <QString>

// Section "Print" as the print tool reads it, and the arithmetic that turns
// it into the page: every length is a whole number of twips (1/1440 inch),
// computed in the same integer steps each time, so a layout never depends on
// the device it is drawn on.
struct PRINTSETTINGS
{
    enum Paper { A4 = 0, B5 = 1, Letter = 2 };

    int nPageWidth = 210; // millimetres (Letter: rounded; its twips are exact)
    int nPageHeight = 297;
    int FontPoint = 105; // tenths of a point
    int Offset = 50;     // extra line spacing, percent of the body size
    int Lmargin = 20;    // millimetres
    int Rmargin = 20;
    int Tmargin = 20;
    int Bmargin = 20;
    int Paper = A4; // any other value counts as A4
    int PageNum = 1;
    int KeikoUnder = 1;
    int KeikoRed = 1;
    int TitleBig = 1;
    QString FontName = QStringLiteral("ＭＳ 明朝");
    QString KeikoFont = QStringLiteral("ＭＳ ゴシック");
    int WideTab = 0; // Option/WideTab: tab stops every 8 half-width characters instead of 4

    // Reads the section with its defaults; the page size follows Paper,
    // and a value no page can hold counts as not set.
    static PRINTSETTINGS Read();
    void SetPaper(int paper);
    // Gives a value no page can hold its default (as far as the page holds
    // that), before any arithmetic: a margin is less than the paper, the
    // body from 1 tenth of a point up to the paper's height, and a line no
    // taller than the paper.
    void KeepWithinPaper();

    bool operator==(const PRINTSETTINGS &) const = default;

    static int MmToTwips(int mm) { return mm * 14400 / 254; }

    QSize PageTwips() const;
    QMargins MarginTwips() const;
    int BodyTwips() const { return FontPoint * 20 / 10; }
    int TitleTwips() const { return FontPoint * 100 / 4 / 10; }
    // Exact line spacing: the body height widened by Offset percent.
    int LineTwips() const { return (100 + Offset) * BodyTwips() / 100; }
    // The width of a half-width character as the tab stops count it.
    int HalfWidthTwips() const;
    int TabTwips() const { return HalfWidthTwips() * (WideTab ? 8 : 4); }
    // The distance from the paper's bottom edge to the page number's bottom.
    int PageNumberBottomTwips() const;

    // "A4", "B5" or "Letter".
    QString PaperName() const;
    QPageSize::PageSizeId PageSizeId() const;
    // Print/Paper for a printer's paper; -1 for a size the tool does not
    // lay out.
    static int PaperOfPageSize(QPageSize::PageSizeId id);
};
