/*
 * Converts a date entry to and from its one-line text form, and derives the file name, title and
 * extension from the entry's path. Text joins time, seconds, size and the escaped box name with
 * the path. Parse splits at the first three commas, checks the numbers, then unescapes the box
 * name up to its first unescaped slash, so a comma or slash in the path survives the round trip.
 */
#include "store/DateEntry.h"

#include <QStringList>

namespace {

// Puts a backslash before each backslash and slash, so a box named "a/b" becomes "a\/b" and its
// slash no longer ends the name.
QString escapedName(const QString &name)
{
    QString escaped;
    escaped.reserve(name.size() + 2);
    for (const QChar c : name) {
        if (c == u'\\' || c == u'/')
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

// The box name at the start of a box path up to its first unescaped "/";
// the index after that "/" goes to rest. Nothing without one.
std::optional<QString> unescapedName(QStringView boxPath, qsizetype *rest)
{
    QString name;
    for (qsizetype i = 0; i < boxPath.size(); ++i) {
        const QChar c = boxPath[i];
        if (c == u'/') {
            *rest = i + 1;
            return name;
        }
        if (c == u'\\') {
            // A backslash takes the next character literally; one at the very end has nothing to
            // escape, so the text is no entry.
            if (++i == boxPath.size())
                return std::nullopt;
        }
        name += boxPath[i];
    }
    return std::nullopt;
}

bool isDigits(QStringView text, qsizetype count)
{
    if (text.size() != count)
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

QString DateEntry::FileName() const
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString DateEntry::Title() const
{
    const QString name = FileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 keeps a name such as ".profile" whole.
    return dot > 0 ? name.left(dot) : name;
}

QString DateEntry::Ext() const
{
    return ExtView().toString();
}

QStringView DateEntry::ExtView() const
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // The dot must lie past slash + 1, which rejects a dot that starts the file name or lies in a
    // folder name: "a/b.txt" has slash 1 and dot 3, giving ".txt"; "a/.rc" has dot 2, giving
    // nothing.
    return dot > slash + 1 ? QStringView(path).sliced(dot) : QStringView();
}

QString DateEntry::Text(const QString &boxName) const
{
    return QStringLiteral("%1,%2,%3,%4/%5").arg(time).arg(seconds).arg(size).arg(escapedName(boxName), path);
}

std::optional<DateEntry> DateEntry::Parse(const QString &text, QString *boxName)
{
    const QStringView view(text);
    qsizetype commas[3];
    qsizetype from = 0;
    for (qsizetype &comma : commas) {
        comma = view.indexOf(QLatin1Char(','), from);
        if (comma < 0)
            return std::nullopt;
        from = comma + 1;
    }
    DateEntry entry;
    const QStringView time = view.first(commas[0]);
    bool seconds = false, size = false;
    entry.seconds = view.sliced(commas[0] + 1, commas[1] - commas[0] - 1).toInt(&seconds);
    entry.size = view.sliced(commas[1] + 1, commas[2] - commas[1] - 1).toInt(&size);
    if (!isDigits(time, 6) || !seconds || !size)
        return std::nullopt;
    entry.time = time.toString();
    const QStringView boxPath = view.sliced(commas[2] + 1);
    qsizetype rest = 0;
    const std::optional<QString> name = unescapedName(boxPath, &rest);
    // A box name with nothing after its slash leaves no path, so the text is no entry.
    if (!name || rest >= boxPath.size())
        return std::nullopt;
    entry.path = boxPath.sliced(rest).toString();
    if (boxName)
        *boxName = *name;
    return entry;
}
