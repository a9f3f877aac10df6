#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// "Marlisk.ini", the list of HTML papers the main program hands the link
// converter: UTF-16LE without a byte-order mark or a closing NUL, each path
// followed by CR LF.
namespace MarliskList {

// The list text of paths: each followed by CR LF.
QString Join(const QStringList &paths);
QByteArray Encode(const QString &text);
// The text of the file's bytes, up to the first NUL character.
QString Decode(const QByteArray &bytes);
// The HTML paths of a list text, in order: each line up to its CR LF (the
// last one also without), empty lines and other names left out.
QStringList HtmlPaths(const QString &text);
// A name whose text after its last "." is "html" or "htm" in any case.
bool IsHtmlPath(const QString &path);

} // namespace MarliskList
