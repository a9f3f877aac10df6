/*
 * Expands the options' date formats in two passes: FormatDateString first swaps the program's own
 * codes (%w, %W, %!w, %!b, %!m, %!d and the era's %g%y) for their text and removes the codes it
 * does not support, then expandStrftime handles the strftime letters that remain. A doubled
 * percent sign hides behind kPercentMark during the first pass so that no step can read it as a
 * code. ListedFormats and ChoiceFor feed the editing page's list, and ChosenFormat maps an empty
 * stored setting to kDefaultFormat.
 */
#include "common/DateFormat.h"

#include <array>

namespace DateFormat {

const QString kDefaultFormat = QStringLiteral("%Y年%!m月%!d日（%w）");

namespace {

// "%%" waits behind this mark while the other codes are replaced.
const QString kPercentMark = QStringLiteral("!#@#!");
// The longest text FormatDateString returns; a longer expansion gives an empty string instead.
constexpr qsizetype kMaxLength = 127;

// The name tables, cut into equal parts; day 0 is Sunday.
const QString kShortWeekdays = QStringLiteral("日月火水木金土");
// Three characters per day, so part(kLongWeekdays, 7, 1) is 月曜日.
const QString kLongWeekdays = QStringLiteral("日曜日月曜日火曜日水曜日木曜日金曜日土曜日");
const QString kEnglishWeekdays = QStringLiteral("SunMonTueWedThuFriSat");
// Three letters per name: 21 / 7 and 36 / 12 give parts of length 3, so part(kEnglishMonths, 12,
// 0) is Jan.
const QString kEnglishMonths = QStringLiteral("JanFebMarAprMayJunJulAugSepOctNovDec");

// Full English names for %A and %B when the names are Names::C.
const std::array<const char *, 7> kCWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                "Thursday", "Friday", "Saturday"};
const std::array<const char *, 12> kCMonths = {"January", "February", "March",     "April",   "May",      "June",
                                               "July",    "August",   "September", "October", "November", "December"};

// Every other code is removed, one after the other, in this order: "%1"
// goes before "%10", so "%10" leaves its "0".
QStringList removedCodes()
{
    QStringList codes;
    // The letters a, A, b, B, d, H, I, j, m, M, p, S, U, y and Y are left out so that
    // expandStrftime can expand them; w, W and g are replaced before this list is applied.
    for (const QChar c : QStringLiteral("cxXzZCDEeFfGhiJKkLlNnOoPQqRrsTtuVv0123456789"))
        codes << QStringLiteral("%") + c;
    codes << QStringLiteral("%10") << QStringLiteral("%01");
    // The same codes with full-width digits.
    for (const QChar c : QStringLiteral("０１２３４５６７８９"))
        codes << QStringLiteral("%") + c;
    codes << QStringLiteral("%１０") << QStringLiteral("%０１");
    // Includes "!", so a "%!" that is not followed by w, b, m or d is removed; the %! codes
    // themselves are replaced before the removal runs.
    for (const QChar c : QStringLiteral("!\"#$&'()-=^~\\|@`[{;+:*]},<.>/?_"))
        codes << QStringLiteral("%") + c;
    return codes;
}

// Part n of a table cut into count equal parts.
QString part(const QString &table, int count, int n)
{
    // Integer division gives the part length; a table whose size is not a multiple of count loses
    // its tail.
    const qsizetype length = table.size() / count;
    return table.mid(n * length, length);
}

// Day of the week, Sunday 0.
int weekday(const QDate &date)
{
    // QDate numbers Monday 1 to Sunday 7, so Sunday's 7 % 7 becomes 0 and Saturday stays 6.
    return date.dayOfWeek() % 7;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString strftimeCode(QChar code, const QDateTime &when, Names names)
{
    const QDate date = when.date();
    const QTime time = when.time();
    const bool japanese = names == Names::Japanese;
    switch (code.unicode()) {
    case 'a':
        return japanese ? part(kShortWeekdays, 7, weekday(date)) : part(kEnglishWeekdays, 7, weekday(date));
    case 'A':
        return japanese ? part(kLongWeekdays, 7, weekday(date))
                        : QString::fromLatin1(kCWeekdays[size_t(weekday(date))]);
    case 'b':
        return japanese ? QStringLiteral("%1月").arg(date.month()) : part(kEnglishMonths, 12, date.month() - 1);
    case 'B':
        return japanese ? QStringLiteral("%1月").arg(date.month())
                        : QString::fromLatin1(kCMonths[size_t(date.month() - 1)]);
    case 'd':
        return twoDigits(date.day());
    case 'H':
        return twoDigits(time.hour());
    case 'I':
        // Twelve-hour clock: hour 0 gives 12, 12 gives 12 and 13 gives 01.
        return twoDigits(time.hour() % 12 == 0 ? 12 : time.hour() % 12);
    case 'j':
        // Day of the year padded to three digits, as 032 for February 1.
        return QStringLiteral("%1").arg(date.dayOfYear(), 3, 10, QLatin1Char('0'));
    case 'm':
        return twoDigits(date.month());
    case 'M':
        return twoDigits(time.minute());
    case 'p':
        if (japanese)
            return time.hour() < 12 ? QStringLiteral("午前") : QStringLiteral("午後");
        return time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    case 'S':
        return twoDigits(time.second());
    // Example: if January 1 is a Wednesday (weekday 3), (0 + 7 - 3) / 7 gives 0; Sunday January 5
    // gives (4 + 7 - 0) / 7, which is 1.
    case 'U':
        // Weeks that begin on a Sunday; the days before the first Sunday are week 0.
        return twoDigits((date.dayOfYear() - 1 + 7 - weekday(date)) / 7);
    case 'y':
        return twoDigits(date.year() % 100);
    case 'Y':
        return QString::number(date.year());
    case '%':
        return QStringLiteral("%");
    // Not reached from expandStrftime, because each letter in its known list has a case here.
    default:
        return {};
    }
}

// strftime over what the filter left: a percent sign and anything it does
// not know stay as they are, so no format can fail here.
QString expandStrftime(const QString &format, const QDateTime &when, Names names)
{
    static const QString known = QStringLiteral("aAbBdHIjmMpSUyY%");
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        // A "%" at the very end, or one followed by an unknown letter, is copied as it stands.
        if (format[i] == u'%' && i + 1 < format.size() && known.contains(format[i + 1])) {
            out += strftimeCode(format[i + 1], when, names);
            ++i;
            continue;
        }
        out += format[i];
    }
    return out;
}

struct Era
{
    // The era's first day; its year counts as year 1.
    QDate start;
    const char *name;
};

} // namespace

const QStringList &ListedFormats()
{
    static const QStringList formats = {
        QStringLiteral("%y%m%d"),
        QStringLiteral("%y%m%d %H:%M"),
        QStringLiteral("%y.%m.%d"),
        QStringLiteral("%y.%m.%d %H:%M"),
        QStringLiteral("%y/%m/%d"),
        QStringLiteral("%y/%m/%d %H:%M"),
        QStringLiteral("%d.%m.%Y"),
        QStringLiteral("%Y.%m.%d（%w）"),
        QStringLiteral("%Y/%m/%d"),
        QStringLiteral("%Y/%m/%d %H:%M"),
        QStringLiteral("%Y/%m/%d（%!w） %H:%M"),
        QStringLiteral("%!b %!d, %Y"),
        QStringLiteral("%!b %!d, %Y %H:%M"),
        QStringLiteral("%!b %!d, %Y（%!w）"),
        QStringLiteral("%!b %!d, %Y（%!w） %H:%M"),
        QStringLiteral("%Y年%!m月%!d日"),
        QStringLiteral("%Y年%!m月%!d日 %H:%M"),
        QStringLiteral("%Y年%!m月%!d日 %H時%M分"),
        QStringLiteral("%Y年%!m月%!d日（%w）"),
        QStringLiteral("%Y年%!m月%!d日（%w） %H:%M"),
        QStringLiteral("%Y年%!m月%!d日（%w） %H時%M分"),
        QStringLiteral("%g%y年%!m月%!d日"),
        QStringLiteral("%g%y年%!m月%!d日 %H時%M分"),
        QStringLiteral("%g%y年%!m月%!d日（%w）"),
        QStringLiteral("%g%y年%!m月%!d日（%w） %H:%M"),
    };
    return formats;
}

QString EraYear(const QDate &date)
{
    // The era table as the desktop's Japanese calendar has it, newest first.
    static const std::array<Era, 5> eras = {{
        {QDate(2019, 5, 1), "令和"},
        {QDate(1989, 1, 8), "平成"},
        {QDate(1926, 12, 25), "昭和"},
        {QDate(1912, 7, 30), "大正"},
        {QDate(1868, 1, 1), "明治"},
    }};
    // Newest first, so the first era whose start is not after the date wins. For example,
    // 2008-06-01 gives 平成 and 2008 - 1989 + 1 = 20, so the text is 平成20; 2019-05-01 gives 令和01.
    for (const Era &era : eras) {
        if (date >= era.start)
            return QString::fromUtf8(era.name) + twoDigits(date.year() - era.start.year() + 1);
    }
    // Days before 1868-01-01 have no era.
    return {};
}

QString FormatDateString(const QString &format, const QDateTime &when, Names names)
{
    const QDate date = when.date();
    QString text = format;
    // The percent pair is hidden first; without this, "%%d" would have its "%d" read as a code.
    // The mark holds no "%", so no later step can change it.
    text.replace(QStringLiteral("%%"), kPercentMark);
    // The own codes are replaced before the removal list runs, because that list removes "%!".
    text.replace(QStringLiteral("%w"), part(kShortWeekdays, 7, weekday(date)));
    text.replace(QStringLiteral("%W"), part(kLongWeekdays, 7, weekday(date)).remove(u'*'));
    text.replace(QStringLiteral("%!w"), part(kEnglishWeekdays, 7, weekday(date)));
    text.replace(QStringLiteral("%!b"), part(kEnglishMonths, 12, date.month() - 1));
    text.replace(QStringLiteral("%!m"), QString::number(date.month()));
    text.replace(QStringLiteral("%!d"), QString::number(date.day()));
    // Built once, on the first call.
    static const QStringList removed = removedCodes();
    for (const QString &code : removed)
        text.remove(code);
    // Runs after the removal, which leaves %g and %y alone. With no era, "%g%y" becomes empty, and
    // any other %g is dropped.
    text.replace(QStringLiteral("%g%y"), EraYear(date));
    text.remove(QStringLiteral("%g"));
    // Restored as "%%" so that expandStrftime turns each pair into a single "%".
    text.replace(kPercentMark, QStringLiteral("%%"));
    const QString expanded = expandStrftime(text, when, names);
    return expanded.size() > kMaxLength ? QString() : expanded;
}

QString ChosenFormat(const QString &stored)
{
    return stored.isEmpty() ? kDefaultFormat : stored;
}

ListChoice ChoiceFor(const QString &stored)
{
    ListChoice choice;
    choice.formats = ListedFormats();
    // Exact text match against the list.
    choice.selected = int(choice.formats.indexOf(ChosenFormat(stored)));
    // The default is in the list (index 18), so selected is never left at -1.
    if (choice.selected < 0)
        choice.selected = int(choice.formats.indexOf(kDefaultFormat));
    return choice;
}

} // namespace DateFormat
