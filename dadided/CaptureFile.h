#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

// How a capture becomes a new file in a box: its name, made from a title
// the file system takes and that no file in the box has yet ("title",
// "title (2)", "title (3)", ...), and its exclusive creation, so that a
// capture never replaces a file.
class CaptureFile
{
public:
    // The name's limits: folder, extension, title and 6 within 260
    // characters, and the name within 255 bytes with room for a number.
    static constexpr int kMaxPath = 260;
    static constexpr int kMaxNameBytes = 255;
    static constexpr int kMaxNumber = 9999;

    // MakeSafeFileName: a title the file system takes, in a code that holds
    // full-width forms (or not): "\" as "￥", a tab as four blanks, line
    // breaks and other control characters gone, the characters Windows
    // refuses in their full-width forms or as "_", blanks at the end of the
    // name part gone, and a leading "." full-width (a hidden file would
    // never show in its box).
    static void MakeSafeFileName(QString &text, const QString &charset);
    // MakeCaptureTitle: the first n characters of text as a title, "!" and
    // "#" full-width ("！", "＃"), one of them near the end ending it.
    static QString MakeCaptureTitle(const QString &text, int n);
    // "(無題_24年05月01日_134501)"
    static QString UntitledName(const QDateTime &now);
    // The title cut to fit the folder and the extension; false when the
    // folder leaves no room for a name at all.
    static bool FitTitle(QString &title, const QString &folder, const QString &extension);
    // The stem cut by bytes, at a character's end, so that it stands with
    // a number and the extension within a name's bytes; false when the
    // extension leaves no room. Every name the station makes is cut so.
    static bool FitName(QString &stem, const QString &extension);

    // The name of number n: "stem ext" for 1, "stem (n)ext" from 2 on.
    static QString NumberedName(const QString &stem, const QString &extension, int number);

    // Creates the file under the first free numbered name, through create
    // (which must create it exclusively and fail with EEXIST when the name
    // is taken). With a companion (".files") a number is free only where
    // "stem (n)companion" is free too. The number used, 0 when nothing
    // could be created.
    static int CreateNumbered(const QString &folder, const QString &stem, const QString &extension,
                              const std::function<bool(const QString &path)> &create, QString &path,
                              const QString &companion = {});
    // Writes data as a new file that way; the number used, or 0.
    static int Write(const QString &folder, const QString &stem, const QString &extension, const QByteArray &data,
                     QString &path, QString *error = nullptr);
    // Writes a page that way, under a name whose pictures folder
    // ("<name>.files") is free as well: the folder it gets is its own.
    static int WritePage(const QString &folder, const QString &stem, const QString &extension, const QByteArray &data,
                         QString &path);
};
