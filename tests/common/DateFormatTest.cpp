// The date format language against fixed moments: every listed format, the
// strftime codes in both name sets (12- and 24-hour forms included), the
// Japanese era at its boundaries, and the filter's odd cases.

#include "common/DateFormat.h"

#include <gtest/gtest.h>

using DateFormat::FormatDateString;

namespace {

// Wednesday morning, and a Saturday night on the last day of an era.
const QDateTime kMorning(QDate(2008, 3, 5), QTime(9, 7, 3));
// The last day before 1989-01-08, which EraYear reads as 平成01, so this moment still gives 昭和64
// under "%g%y" and shows each era's final year.
const QDateTime kEraEnd(QDate(1989, 1, 7), QTime(23, 5, 9));

// One listed format with what it gives at kMorning and at kEraEnd.
struct Listed
{
    const char *format;
    const char *morning;
    const char *eraEnd;
};

// The order must match DateFormat::ListedFormats() exactly, because the test compares the
// collected formats as a list. Row 18 (from zero), "%Y年%!m月%!d日（%w）", is the default entry. Across
// the rows, "%!" drops the leading zero ("%!d" gives 5) or picks the English name ("%!w" gives
// Wed, "%!b" gives Mar).
const Listed kListed[] = {
    {"%y%m%d", "080305", "890107"},
    {"%y%m%d %H:%M", "080305 09:07", "890107 23:05"},
    {"%y.%m.%d", "08.03.05", "89.01.07"},
    {"%y.%m.%d %H:%M", "08.03.05 09:07", "89.01.07 23:05"},
    {"%y/%m/%d", "08/03/05", "89/01/07"},
    {"%y/%m/%d %H:%M", "08/03/05 09:07", "89/01/07 23:05"},
    {"%d.%m.%Y", "05.03.2008", "07.01.1989"},
    {"%Y.%m.%d（%w）", "2008.03.05（水）", "1989.01.07（土）"},
    {"%Y/%m/%d", "2008/03/05", "1989/01/07"},
    {"%Y/%m/%d %H:%M", "2008/03/05 09:07", "1989/01/07 23:05"},
    {"%Y/%m/%d（%!w） %H:%M", "2008/03/05（Wed） 09:07", "1989/01/07（Sat） 23:05"},
    {"%!b %!d, %Y", "Mar 5, 2008", "Jan 7, 1989"},
    {"%!b %!d, %Y %H:%M", "Mar 5, 2008 09:07", "Jan 7, 1989 23:05"},
    {"%!b %!d, %Y（%!w）", "Mar 5, 2008（Wed）", "Jan 7, 1989（Sat）"},
    {"%!b %!d, %Y（%!w） %H:%M", "Mar 5, 2008（Wed） 09:07", "Jan 7, 1989（Sat） 23:05"},
    {"%Y年%!m月%!d日", "2008年3月5日", "1989年1月7日"},
    {"%Y年%!m月%!d日 %H:%M", "2008年3月5日 09:07", "1989年1月7日 23:05"},
    {"%Y年%!m月%!d日 %H時%M分", "2008年3月5日 09時07分", "1989年1月7日 23時05分"},
    {"%Y年%!m月%!d日（%w）", "2008年3月5日（水）", "1989年1月7日（土）"},
    {"%Y年%!m月%!d日（%w） %H:%M", "2008年3月5日（水） 09:07", "1989年1月7日（土） 23:05"},
    {"%Y年%!m月%!d日（%w） %H時%M分", "2008年3月5日（水） 09時07分", "1989年1月7日（土） 23時05分"},
    {"%g%y年%!m月%!d日", "平成20年3月5日", "昭和64年1月7日"},
    {"%g%y年%!m月%!d日 %H時%M分", "平成20年3月5日 09時07分", "昭和64年1月7日 23時05分"},
    {"%g%y年%!m月%!d日（%w）", "平成20年3月5日（水）", "昭和64年1月7日（土）"},
    {"%g%y年%!m月%!d日（%w） %H:%M", "平成20年3月5日（水） 09:07", "昭和64年1月7日（土） 23:05"},
};

// The formats and expected texts hold Japanese characters as UTF-8 literals, so each one is read
// as UTF-8.
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(DateFormat, EveryListedFormatAgainstTwoMoments)
{
    QStringList covered;
    for (const Listed &row : kListed) {
        covered << u8(row.format);
        EXPECT_EQ(FormatDateString(u8(row.format), kMorning), u8(row.morning)) << row.format;
        EXPECT_EQ(FormatDateString(u8(row.format), kEraEnd), u8(row.eraEnd)) << row.format;
    }
    // A format added to the list without a row here, or in another place, fails this check.
    EXPECT_EQ(covered, DateFormat::ListedFormats());
    EXPECT_EQ(FormatDateString(DateFormat::kDefaultFormat, kMorning), u8("2008年3月5日（水）"));
}

TEST(DateFormat, StrftimeCodesInBothNameSets)
{
    // 2024 has 366 days, so 29 December is day 366 - 2 = 364, which gives "%j" 364. kMorning is 31
    // + 29 + 5 = day 065.
    const QDateTime midnight(QDate(2024, 12, 29), QTime(0, 0, 0)); // a Sunday in a leap year
    const QDateTime noon(QDate(2024, 12, 29), QTime(12, 30, 0));
    const QDateTime evening(QDate(2024, 12, 29), QTime(21, 45, 30));
    // Each row gives the result with the default name set (c) and with Names::Japanese. "%w" and
    // "%W" give Japanese weekday names in both sets, and "%!w" gives the English one in both.
    struct Row
    {
        const char *format;
        QDateTime when;
        const char *c;
        const char *japanese;
    };
    // At midnight "%I" gives 12, not 00, and "%p" gives AM. At noon it gives 12 and PM.
    const Row rows[] = {
        {"%a %A %b %B", kMorning, "Wed Wednesday Mar March", "水 水曜日 3月 3月"},
        {"%a %A %b %B", midnight, "Sun Sunday Dec December", "日 日曜日 12月 12月"},
        {"%I:%M %p", kMorning, "09:07 AM", "09:07 午前"},
        {"%I:%M %p", midnight, "12:00 AM", "12:00 午前"},
        {"%I:%M %p", noon, "12:30 PM", "12:30 午後"},
        {"%I:%M:%S %p|%H:%M:%S", evening, "09:45:30 PM|21:45:30", "09:45:30 午後|21:45:30"},
        {"%H:%M:%S", midnight, "00:00:00", "00:00:00"},
        {"%j %U", kMorning, "065 09", "065 09"},
        {"%j %U", midnight, "364 52", "364 52"},
        {"%y %Y %m %d", midnight, "24 2024 12 29", "24 2024 12 29"},
        {"%w %W %!w", midnight, "日 日曜日 Sun", "日 日曜日 Sun"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(FormatDateString(u8(row.format), row.when), u8(row.c)) << row.format;
        EXPECT_EQ(FormatDateString(u8(row.format), row.when, DateFormat::Names::Japanese), u8(row.japanese))
            << row.format;
    }
}

// Every row formats kMorning. A code the formatter does not know is dropped rather than reported.
TEST(DateFormat, TheFilterRemovesEveryOtherCodeAndNeverFails)
{
    const struct
    {
        const char *format;
        const char *expected;
    } rows[] = {
        {"100%%", "100%"},
        {"a!#@#!b", "a%b"},     // the mark of a percent sign stands for one
        {"%10", "0"},           // "%1" goes before "%10"
        {"%01", "1"},
        {"%１０", "０"},
        {"%５", ""},
        {"%Q%x%c%e%Z", ""},
        {"%#d", "d"},           // the filter removes "%#" and leaves the letter
        {"%!x", "x"},
        {"%g", ""},             // a lone era code goes
        {"%g%y年", "平成20年"},
        {"50%", "50%"},         // what no code names stays as it is
        {"%年%", "%年%"},
        {"%%w", "%w"},
    };
    // For "%10", "%1" is taken first and leaves the "0". For "%g%y年", the era and its year are
    // read together, while a lone "%g" gives nothing.
    for (const auto &row : rows)
        EXPECT_EQ(FormatDateString(u8(row.format), kMorning), u8(row.expected)) << row.format;
}

// The limit applies to the expanded text. In the third check, the format is 26 + 12 × 2 = 50
// characters, but each "%A" becomes "Wednesday". That gives 26 + 12 × 9 = 134 characters, over
// 127, so the result is empty.
TEST(DateFormat, ATextLongerThan127CharactersIsEmpty)
{
    EXPECT_EQ(FormatDateString(QString(127, u'x'), kMorning), QString(127, u'x'));
    EXPECT_TRUE(FormatDateString(QString(128, u'x'), kMorning).isEmpty());
    // The expansion counts, not the format.
    EXPECT_TRUE(FormatDateString(QString(26, u'x') + QStringLiteral("%A").repeated(12), kMorning).isEmpty());
}

// An era's first day reads as year 01, always with two digits. A date before 明治 gives an empty
// text.
TEST(DateFormat, EraBoundaries)
{
    EXPECT_EQ(DateFormat::EraYear(QDate(2019, 4, 30)), u8("平成31"));
    EXPECT_EQ(DateFormat::EraYear(QDate(2019, 5, 1)), u8("令和01"));
    EXPECT_EQ(DateFormat::EraYear(QDate(1989, 1, 8)), u8("平成01"));
    EXPECT_EQ(DateFormat::EraYear(QDate(1926, 12, 25)), u8("昭和01"));
    EXPECT_EQ(DateFormat::EraYear(QDate(1912, 7, 29)), u8("明治45"));
    EXPECT_EQ(DateFormat::EraYear(QDate(1912, 7, 30)), u8("大正01"));
    EXPECT_TRUE(DateFormat::EraYear(QDate(1867, 12, 31)).isEmpty());
}

// A stored format that is empty or not listed, such as "%B %d, %Y", selects the default entry at
// index 18. An empty choice falls back to kDefaultFormat.
TEST(DateFormat, TheEditingPageSelectsTheStoredFormatElseTheDefault)
{
    const QStringList &listed = DateFormat::ListedFormats();
    EXPECT_EQ(DateFormat::ChoiceFor(u8("%y/%m/%d")).selected, listed.indexOf(u8("%y/%m/%d")));
    const int defaultEntry = int(listed.indexOf(DateFormat::kDefaultFormat));
    EXPECT_EQ(defaultEntry, 18);
    for (const char *stored : {"", "%B %d, %Y", "%Y-%m-%d"})
        EXPECT_EQ(DateFormat::ChoiceFor(u8(stored)).selected, defaultEntry) << stored;
    EXPECT_EQ(DateFormat::ChosenFormat({}), DateFormat::kDefaultFormat);
}
