#include "store/FileLinks.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>

#include <algorithm>

namespace {

const QString kPrefix = QStringLiteral("file://");

bool hasControlCharacter(QStringView text)
{
    // Control characters are the units below 0x20 and DEL (0x7F); a CR or LF in a path would split
    // its link line.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

} // namespace

bool FileLinks::IsLinkable(const QString &path)
{
    return path.startsWith(u'/') && !hasControlCharacter(path);
}

QString FileLinks::LinkLine(const QString &path)
{
    if (!IsLinkable(path))
        return {};
    return QStringLiteral("\r\n") + kPrefix + path + QStringLiteral("\r\n");
}

QStringList FileLinks::Parse(QStringView text, bool html, const QString &ownPath)
{
    QStringList paths;
    // A text without the prefix anywhere holds no link line, so the line scan is skipped.
    if (!text.contains(kPrefix))
        return paths;
    qsizetype start = 0;
    while (start < text.size() && paths.size() < kMaxLinks) {
        qsizetype end = start;
        // CR and LF each end a line, so a CR LF leaves an empty line between them; it fails the
        // prefix test and is passed over.
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QStringView line = text.sliced(start, end - start);
        // Moves past the break character; after the last line, start exceeds the size and the loop
        // ends.
        start = end + 1;
        if (!line.startsWith(kPrefix))
            continue;
        QString path = line.sliced(kPrefix.size()).toString();
        if (html) {
            const qsizetype br = path.indexOf(u"<BR>", 0, Qt::CaseInsensitive);
            if (br >= 0)
                path.remove(br, 4);
        }
        // Compared exactly, so "/a" and "/A" are two links.
        if (path == ownPath || paths.contains(path))
            continue;
        paths.append(path);
    }
    return paths;
}

int FileLinks::InsertPosition(QStringView text, bool html)
{
    // Case-insensitive: in "<body>x</body>" the line goes at 7, before "</body>".
    const qsizetype body = html ? text.indexOf(u"</BODY>", 0, Qt::CaseInsensitive) : -1;
    return int(body >= 0 ? body : text.size());
}

bool FileLinks::IsRunnable(const QString &path)
{
    static const QSet<QString> kRunnableSuffixes = {
        QStringLiteral("desktop"), QStringLiteral("sh"),   QStringLiteral("bash"), QStringLiteral("csh"),
        QStringLiteral("ksh"),     QStringLiteral("zsh"),  QStringLiteral("py"),   QStringLiteral("pl"),
        QStringLiteral("rb"),      QStringLiteral("php"),  QStringLiteral("jar"),  QStringLiteral("run"),
        QStringLiteral("bin"),     QStringLiteral("appimage"), QStringLiteral("exe"), QStringLiteral("bat"),
        QStringLiteral("cmd"),     QStringLiteral("com"),  QStringLiteral("msi"),  QStringLiteral("vbs"),
        QStringLiteral("js"),      QStringLiteral("ps1"),
    };
    const QFileInfo info(path);
    // A directory never counts, even with a runnable suffix or an execute bit.
    if (info.isDir())
        return false;
    // The suffix after the last dot, lowercased, so "Setup.EXE" counts.
    if (kRunnableSuffixes.contains(info.suffix().toLower()))
        return true;
    if (info.isFile() && info.isExecutable())
        return true;
    // The MIME type, judged from the name and the content, counts when it inherits one of these
    // types.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    for (const char *runnable : {"application/x-executable", "application/x-sharedlib", "application/x-shellscript",
                                 "application/x-desktop", "application/x-msdownload"}) {
        if (type.inherits(QLatin1String(runnable)))
            return true;
    }
    return false;
}
