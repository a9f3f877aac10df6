/*
 * Turns the phrase file into the phrase menu and into the text a chosen line pastes. ReadText
 * decodes the file, SplitLines cuts it at CR LF into at most kMaxLines lines, MenuItems numbers
 * and labels them, and PasteText gives one line's text. A date line is expanded by FormatDateLine
 * both for its label and for its paste, each with the time passed in as now, through a local
 * strftime that writes English day and month names.
 */
#include "dadided/PhraseFile.h"

#include "common/DateFormat.h"
#include "common/StringTable.h"
#include "platform/WholeFile.h"
#include "store/codec/CTextCodeConverter.h"

#include <QFile>


namespace PhraseFile {

namespace {

const QLatin1String kDatePrefix("TimeFormat::");
// Stands in for a literal "%%" while codes are replaced and removed, so that "%%w" is not read as
// a "%" followed by the code "%w".
const QString kPercentMark = QStringLiteral("!#@#!");
constexpr int kMaxLabel = 80;

// Codes no date line keeps, taken out before the date is formatted.
const QStringList &removedCodes()
{
    // Built once, on first use: codes with ASCII letters, with ASCII digits (also "%10" and
    // "%01"), with full-width digits, and with punctuation, each removed in this order.
    static const QStringList codes = [] {
        QStringList list;
        for (const char *code : {"c", "x", "X", "z", "Z", "C", "D", "E", "e", "F", "f", "G", "h", "i", "J", "K", "k",
                                 "L", "l", "N", "n", "O", "o", "P", "Q", "q", "R", "r", "s", "T", "t", "u", "V", "v"})
            list.append(QLatin1Char('%') + QLatin1String(code));
        for (int digit = 0; digit <= 9; ++digit)
            list.append(QStringLiteral("%%1").arg(digit));
        list << QStringLiteral("%10") << QStringLiteral("%01");
        for (int digit = 0; digit <= 9; ++digit)
            list.append(QLatin1Char('%') + QChar(0xff10 + digit));
        list << QStringLiteral("%１０") << QStringLiteral("%０１");
        for (const char *code : {"!", "\"", "#", "$", "&", "'", "(", ")", "-", "=", "^", "~", "\\", "|", "@", "`",
                                 "[", "{", ";", "+", ":", "*", "]", "}", ",", "<", ".", ">", "/", "?", "_"})
            list.append(QLatin1Char('%') + QLatin1String(code));
        return list;
    }();
    return codes;
}

// Part (day of week) of a string of seven equal parts, Sunday first.
QString weekdayPart(int stringId, const QDate &date)
{
    // Each part has size/7 characters: with 21 characters a part has 3, and a Wednesday (dayOfWeek
    // 3) takes characters 9 to 11. Sunday's 7 modulo 7 puts it at part 0.
    const QString names = LoadString(stringId);
    const int length = int(names.size()) / 7;
    QString part = names.mid((date.dayOfWeek() % 7) * length, length);
    part.remove(QLatin1Char('*'));
    return part;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// The standard date codes, in the C library's own words.
QString strftime(const QString &format, const QDateTime &now)
{
    static const char *const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static const char *const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    const QDate date = now.date();
    const QTime time = now.time();
    const int weekday = date.dayOfWeek() % 7;
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != QLatin1Char('%') || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        const QChar code = format[++i];
        switch (code.unicode()) {
        case 'a': out += QLatin1String(days[weekday]).left(3); break;
        case 'A': out += QLatin1String(days[weekday]); break;
        case 'b': out += QLatin1String(months[date.month() - 1]).left(3); break;
        case 'B': out += QLatin1String(months[date.month() - 1]); break;
        case 'd': out += twoDigits(date.day()); break;
        case 'H': out += twoDigits(time.hour()); break;
        case 'I': out += twoDigits(time.hour() % 12 == 0 ? 12 : time.hour() % 12); break;
        case 'j': out += QStringLiteral("%1").arg(date.dayOfYear(), 3, 10, QLatin1Char('0')); break;
        case 'm': out += twoDigits(date.month()); break;
        case 'M': out += twoDigits(time.minute()); break;
        case 'p': out += time.hour() < 12 ? QLatin1String("AM") : QLatin1String("PM"); break;
        case 'S': out += twoDigits(time.second()); break;
        // Week of the year with weeks starting on Sunday: with January 1 a Saturday (weekday 6) it
        // gives (0 + 7 - 6) / 7 = 0, and on January 2, a Sunday, (1 + 7 - 0) / 7 = 1.
        case 'U': out += twoDigits((date.dayOfYear() - 1 + 7 - weekday) / 7); break;
        case 'y': out += twoDigits(date.year() % 100); break;
        case 'Y': out += QString::number(date.year()); break;
        case '%': out += QLatin1Char('%'); break;
        default:
            out += QLatin1Char('%');
            out += code;
        }
    }
    return out;
}

QString labelOf(int n, const QString &text)
{
    // The ampersand marks the access key: the digit for 1 to 9, the last digit from 10 on, so 12
    // gives "1&2. text". A label over 80 characters keeps its first 80 and "...".
    QString label = n < 10 ? QStringLiteral("&%1. %2").arg(n).arg(text)
                           : QStringLiteral("%1&%2. %3").arg(n / 10).arg(n % 10).arg(text);
    label.replace(QLatin1String("\\n"), QLatin1String(".."));
    if (label.size() > kMaxLabel)
        label = label.left(kMaxLabel) + QLatin1String("...");
    return label;
}

} // namespace

QString ReadText(const QString &path, CTextCodeConverter &converter)
{
    // Only the bytes before the first NUL are read; if there are none, the result is empty.
    QByteArray bytes = WholeFile::read(path).bytes;
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    if (bytes.isEmpty())
        return {};
    QString charset;
    converter.GetFileCharset(QString(), charset, bytes);
    if (charset.isEmpty())
        converter.DetectCharset(bytes, charset);
    if (charset.isEmpty())
        converter.GetDefaultCharset(charset);
    converter.ResolveAsciiCharset(charset);
    QString text;
    if (!converter.ConvertToUnicode(charset, bytes, text))
        converter.ConvertToUnicode(QStringLiteral("utf-8"), bytes, text);
    return text;
}

bool IsDateLine(const QString &line)
{
    return line.startsWith(kDatePrefix, Qt::CaseInsensitive);
}

QStringList SplitLines(QString text)
{
    const qsizetype n = text.size();
    // Text not ending in a line end gets CR LF, so the split leaves an empty piece at the end:
    // "a\r\nb" becomes "a\r\nb\r\n", split into "a", "b" and "".
    const bool endsInLineEnd = n > 0 && (text[n - 1] == QLatin1Char('\n') || (n > 1 && text[n - 2] == QLatin1Char('\r')));
    if (!endsInLineEnd)
        text += QLatin1String("\r\n");
    QStringList lines = text.split(QLatin1String("\r\n"));
    lines.removeLast(); // what follows the last CR LF
    // A first line equal to string 61330 is dropped before kMaxLines is applied.
    if (!lines.isEmpty() && lines.first() == LoadString(61330))
        lines.removeFirst();
    return lines.mid(0, kMaxLines);
}

QString FormatDateLine(const QString &line, const QDateTime &now)
{
    QString format = line.mid(kDatePrefix.size());
    // "%%" is hidden first so none of its percent signs starts a code; the weekday codes go next,
    // then the removed codes, then "%g%y" becomes the era year before a lone "%g" is dropped. Only
    // then does "%%" come back, for strftime to turn into '%'.
    format.replace(QLatin1String("%%"), kPercentMark);
    format.replace(QLatin1String("%w"), weekdayPart(61331, now.date()));
    format.replace(QLatin1String("%W"), weekdayPart(61332, now.date()));
    for (const QString &code : removedCodes())
        format.remove(code);
    format.replace(QLatin1String("%g%y"), DateFormat::EraYear(now.date()));
    format.remove(QLatin1String("%g"));
    format.replace(kPercentMark, QLatin1String("%%"));
    return strftime(format, now);
}

QList<MenuItem> MenuItems(const QStringList &lines, const QDateTime &now)
{
    QList<MenuItem> items;
    // n counts phrases and comments but not empty lines; the id follows the line's index instead,
    // so the third line gets kFirstId + 2 = 102 whatever precedes it.
    int n = 1;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (line.isEmpty()) {
            items.append({MenuItem::Separator, 0, {}});
            continue;
        }
        // A comment takes its number but shows nothing.
        if (line.startsWith(QLatin1String("//"))) {
            ++n;
            continue;
        }
        items.append({MenuItem::Phrase, kFirstId + i, labelOf(n++, IsDateLine(line) ? FormatDateLine(line, now) : line)});
    }
    // 31 lines get a closing separator before the commands; 30 or 60 do not.
    if (!lines.isEmpty() && lines.size() % kColumnLines != 0)
        items.append({MenuItem::Separator, 0, {}});
    items.append({MenuItem::Command, kEditId, LoadString(61299)});
    items.append({MenuItem::Command, kCancelId, LoadString(61298)});
    return items;
}

QString PasteText(const QString &line, const QDateTime &now)
{
    QString text = IsDateLine(line) ? FormatDateLine(line, now) : line;
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    // Only a TAB after the first character starts a note, so a line beginning with a TAB pastes
    // whole. The note is cut before escapes are expanded, so an escaped "\t" pastes as a TAB
    // instead of cutting the text.
    if (tab > 0)
        text.truncate(tab);
    text.replace(QLatin1String("\\n"), QLatin1String("\r\n"));
    text.replace(QLatin1String("\\t"), QLatin1String("\t"));
    return text;
}

} // namespace PhraseFile
