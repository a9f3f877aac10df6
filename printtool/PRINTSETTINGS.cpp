/*
 * Reads section "Print" into a PRINTSETTINGS, where each key falls back to the struct's own
 * default, and derives the page from it. SetPaper fixes the paper's millimetre size, and
 * KeepWithinPaper then checks the margins, body size and spacing against it, so Read must set the
 * paper first. The twips helpers turn millimetres and tenths of a point into integer twips.
 * PaperName, PageSizeId and PaperOfPageSize map the Paper number to names and Qt page sizes and
 * back.
 */
#include "printtool/PRINTSETTINGS.h"

#include "platform/VopaSet.h"

#include <algorithm>

namespace {

const QString kPrint = QStringLiteral("Print");
// Face names read from the section are cut to this many characters.
constexpr qsizetype kFaceLimit = 199;

int printInt(const char *key, int defaultValue)
{
    return __GetProfileInt(kPrint, QLatin1String(key), defaultValue);
}

QString printFace(const char *key, const QString &defaultValue)
{
    QString face;
    __GetProfileString(kPrint, QLatin1String(key), face, defaultValue);
    return face.left(kFaceLimit);
}

} // namespace

PRINTSETTINGS PRINTSETTINGS::Read()
{
    PRINTSETTINGS s;
    s.FontName = printFace("FontName", s.FontName);
    s.FontPoint = printInt("FontPoint", s.FontPoint);
    s.Offset = printInt("Offset", s.Offset);
    s.Lmargin = printInt("Lmargin", s.Lmargin);
    s.Rmargin = printInt("Rmargin", s.Rmargin);
    s.Tmargin = printInt("Tmargin", s.Tmargin);
    s.Bmargin = printInt("Bmargin", s.Bmargin);
    s.SetPaper(printInt("Paper", s.Paper));
    s.PageNum = printInt("PageNum", s.PageNum);
    s.KeikoUnder = printInt("KeikoUnder", s.KeikoUnder);
    s.KeikoRed = printInt("KeikoRed", s.KeikoRed);
    s.KeikoFont = printFace("KeikoFont", s.KeikoFont);
    s.TitleBig = printInt("TitleBig", s.TitleBig);
    s.WideTab = __GetProfileInt(QStringLiteral("Option"), QStringLiteral("WideTab"), 0);
    s.KeepWithinPaper();
    return s;
}

void PRINTSETTINGS::KeepWithinPaper()
{
    const PRINTSETTINGS defaults;
    // The default too is kept within: a body nearly the paper's height
    // leaves no room for the default spacing.
    const auto refuseOutside = [](int &value, qint64 low, qint64 high, int fallback) {
        // A value outside low..high takes its fallback clamped into that range; a value inside
        // stays as read.
        if (value < low || value > high)
            value = int(std::clamp<qint64>(fallback, low, high));
    };
    refuseOutside(Lmargin, 0, nPageWidth - 1, defaults.Lmargin);
    refuseOutside(Rmargin, 0, nPageWidth - 1, defaults.Rmargin);
    refuseOutside(Tmargin, 0, nPageHeight - 1, defaults.Tmargin);
    refuseOutside(Bmargin, 0, nPageHeight - 1, defaults.Bmargin);
    const int height = PageTwips().height();
    // FontPoint is bounded first, so BodyTwips is at least 2 when Offset's bound divides by it. On
    // A4 the height is 16837 twips, so FontPoint may reach 8418, which gives a body of 16836
    // twips.
    refuseOutside(FontPoint, 1, height * 10 / 20, defaults.FontPoint);
    // (100 + Offset) × body / 100 up to the paper's height.
    refuseOutside(Offset, -100, qint64(height) * 100 / BodyTwips() - 100, defaults.Offset);
}

void PRINTSETTINGS::SetPaper(int paper)
{
    Paper = paper;
    // Any Paper value other than B5 or Letter gets A4's 210 by 297 mm.
    nPageWidth = paper == B5 ? 182 : paper == Letter ? 216 : 210;
    nPageHeight = paper == B5 ? 257 : paper == Letter ? 279 : 297;
}

QSize PRINTSETTINGS::PageTwips() const
{
    // Letter is 8.5 by 11 inches: its twips are whole numbers of their own.
    if (Paper == Letter)
        return {12240, 15840};
    // MmToTwips truncates, so 210 mm gives 3024000 / 254 = 11905 twips.
    return {MmToTwips(nPageWidth), MmToTwips(nPageHeight)};
}

QMargins PRINTSETTINGS::MarginTwips() const
{
    return {MmToTwips(Lmargin), MmToTwips(Tmargin), MmToTwips(Rmargin), MmToTwips(Bmargin)};
}

// With FontPoint 105 the product is about 104.25, and the cast truncates it to 104 twips.
int PRINTSETTINGS::HalfWidthTwips() const
{
    // Tenths of a point to millimetres to twips, in this order, as doubles.
    return int(FontPoint * 0.1 * 0.35 * 3.94 * 0.01 * 1440 * 0.5);
}

int PRINTSETTINGS::PageNumberBottomTwips() const
{
    // A bottom margin under 16 mm puts the number 1 mm above the margin's edge: 10 mm gives 9 mm,
    // which is 510 twips.
    const int mm = Bmargin < 16 ? Bmargin - 1 : 16;
    return MmToTwips(mm);
}

QString PRINTSETTINGS::PaperName() const
{
    if (Paper == B5)
        return QStringLiteral("B5");
    if (Paper == Letter)
        return QStringLiteral("Letter");
    return QStringLiteral("A4");
}

QPageSize::PageSizeId PRINTSETTINGS::PageSizeId() const
{
    if (Paper == B5)
        return QPageSize::JisB5;
    if (Paper == Letter)
        return QPageSize::Letter;
    return QPageSize::A4;
}

int PRINTSETTINGS::PaperOfPageSize(QPageSize::PageSizeId id)
{
    switch (id) {
    case QPageSize::JisB5:
        return B5;
    case QPageSize::A4:
        return A4;
    case QPageSize::Letter:
        return Letter;
    default:
        return -1;
    }
}
