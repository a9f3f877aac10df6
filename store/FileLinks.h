#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// A paper's links to files elsewhere: lines of its text made of "file://"
// and a file's full path ("file:///home/..."), one form for the lines the
// drops write, the attachment strip lists and the page builder keeps.
class FileLinks
{
public:
    static constexpr int kMaxLinks = 260;

    // Whether path may become a link line: an absolute path without
    // control characters (a line break in a name would make lines of its
    // own).
    static bool IsLinkable(const QString &path);
    // "\r\nfile://" + path + "\r\n"; empty for a path that is not linkable.
    static QString LinkLine(const QString &path);
    // The linked paths of text in order, each once (compared exactly), the
    // paper's own path left out, at most kMaxLinks. A line counts only when
    // it begins with "file://"; in an HTML paper (html) the first "<BR>" of
    // the path, in any case, goes.
    static QStringList Parse(QStringView text, bool html, const QString &ownPath = {});
    // Where a link line goes: before the first "</BODY>" (any case) of an
    // HTML paper, else at the end.
    static int InsertPosition(QStringView text, bool html);
    // Whether opening path would run something: an executable file, a
    // script or a desktop entry, by its mode, its extension or its type.
    static bool IsRunnable(const QString &path);
};
