#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The date format language of the options (Setting/Date) and the one
// formatter of every date text the programs write: strftime's codes with
// the program's own for Japanese and English names, numbers without a
// leading zero and the Japanese era; every other code is removed. Pure: the
// caller passes the format and the moment.
namespace DateFormat {

// "%Y年%!m月%!d日（%w）"; also the capture station's fixed default.
extern const QString kDefaultFormat;

// The names strftime's a, A, b, B and p give: the main program's runtime
// keeps the C locale, the capture station switches to Japanese.
enum class Names { C, Japanese };

// The 25 formats the editing page offers, in list order.
const QStringList &ListedFormats();

// The format expanded for the local moment when; empty when the text would
// be longer than 127 characters.
QString FormatDateString(const QString &format, const QDateTime &when, Names names = Names::C);

// The format a stored Setting/Date stands for: the default when empty.
QString ChosenFormat(const QString &stored);

// The Japanese era's name and two-digit year of a day ("平成20"); empty
// before the first era of the table.
QString EraYear(const QDate &date);

// The editing page's list: the listed formats and the one selected. A
// stored format that is not listed (the older "%B %d, %Y" among them)
// selects the default.
struct ListChoice
{
    QStringList formats;
    int selected = -1;
};
ListChoice ChoiceFor(const QString &stored);

} // namespace DateFormat
