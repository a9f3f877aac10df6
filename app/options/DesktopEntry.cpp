/*
 * Builds the text of a desktop entry file and writes it to disk. Text quotes the program and each
 * argument through ExecArgument, then adds the file placeholder, type list and NoDisplay line when
 * opensFiles is set. It returns empty as soon as any value holds a control character. WriteTo
 * makes the target folder and passes the bytes to AtomicFile::writeOwn only when Text produced
 * some.
 */
#include "app/options/DesktopEntry.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The types the "open with" entry offers itself for: the papers' kinds.
const QString kPaperTypes =
    QStringLiteral("text/plain;text/html;application/xhtml+xml;message/rfc822;multipart/related;application/x-mimearchive;");

// True for any character below 0x20 or equal to 0x7F. A newline among them would end the entry's
// line and start a new key.
bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    }
    return false;
}

// A string value of the file: a backslash is written as two.
QString escapedValue(const QString &text)
{
    QString value = text;
    return value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

} // namespace

QString DesktopEntry::ExecArgument(const QString &argument)
{
    if (hasControlCharacter(argument))
        return {};
    // Example: a"b$ becomes "a\"b\$". A percent sign is doubled after quoting, so 50% becomes
    // "50%%".
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
}

QByteArray DesktopEntry::Text() const
{
    if (hasControlCharacter(name) || hasControlCharacter(workingFolder))
        return {};
    QStringList exec;
    // The program comes first, then the arguments in their order. One argument that cannot be
    // quoted empties the whole text.
    for (const QString &part : QStringList{program} + arguments) {
        const QString quoted = ExecArgument(part);
        if (quoted.isEmpty())
            return {};
        exec << quoted;
    }
    if (opensFiles)
        exec << QStringLiteral("%f");
    // escapedValue doubles backslashes again on top of ExecArgument. So the argument a\b reaches
    // the file as "a\\\\b".
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n")
                       .arg(escapedValue(name), escapedValue(exec.join(QLatin1Char(' '))));
    if (!workingFolder.isEmpty())
        text += QStringLiteral("Path=%1\n").arg(escapedValue(workingFolder));
    if (opensFiles)
        text += QStringLiteral("MimeType=%1\nNoDisplay=true\n").arg(kPaperTypes);
    return text.toUtf8();
}

bool DesktopEntry::WriteTo(const QString &path) const
{
    const QByteArray text = Text();
    if (text.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return AtomicFile::writeOwn(path, text);
}
