/*
 * Builds and reads the list file's text. Join ends each path with CR LF, Encode writes each UTF-16
 * unit as two little-endian bytes, and Decode reads units back until the first zero unit.
 * HtmlPaths splits the text back into lines and keeps those that IsHtmlPath accepts.
 */
#include "common/MarliskList.h"

#include <QtEndian>

namespace MarliskList {

QString Join(const QStringList &paths)
{
    QString text;
    for (const QString &path : paths)
        text += path + QStringLiteral("\r\n");
    return text;
}

QByteArray Encode(const QString &text)
{
    // Two bytes per UTF-16 unit, written without a byte-order mark or a closing NUL.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    auto *out = reinterpret_cast<uchar *>(bytes.data());
    for (QChar c : text) {
        qToLittleEndian<quint16>(c.unicode(), out);
        out += 2;
    }
    return bytes;
}

QString Decode(const QByteArray &bytes)
{
    const auto *in = reinterpret_cast<const uchar *>(bytes.constData());
    QString text;
    text.reserve(bytes.size() / 2);
    // A trailing odd byte is ignored.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = qFromLittleEndian<quint16>(in + i);
        if (unit == 0)
            break;
        text += QChar(unit);
    }
    return text;
}

QStringList HtmlPaths(const QString &text)
{
    QStringList paths;
    // The empty piece after the final CR LF has no dot, so IsHtmlPath drops it.
    for (const QString &line : text.split(QStringLiteral("\r\n"))) {
        if (IsHtmlPath(line))
            paths.append(line);
    }
    return paths;
}

bool IsHtmlPath(const QString &path)
{
    // Only the text after the last dot counts: "a.html.bak" fails and "Page.HTM" passes.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QStringView ext = QStringView(path).mid(dot + 1);
    return ext.compare(QLatin1String("html"), Qt::CaseInsensitive) == 0
        || ext.compare(QLatin1String("htm"), Qt::CaseInsensitive) == 0;
}

} // namespace MarliskList
