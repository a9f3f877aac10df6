#pragma once

#include <QByteArray>
#include <QList>

// A link dragged from Debian's Chromium (156, X11), as the drag offered it:
// recorded under Xvfb from the page http://127.0.0.1:8181/dir/page.html
// whose link "次のページへ" names next.html. The drag's source window carries
// the types in XdndTypeList (the enter message names none: more than
// three), each position offers XdndActionCopy, and the drop message has no
// time. The selection's owner answers TIMESTAMP and TARGETS (these types
// and TIMESTAMP, TARGETS, SAVE_TARGETS, MULTIPLE, the last two refused),
// and each type with these bytes, under the type's own name, format 8.
namespace ChromiumLinkDrag {

struct Target
{
    const char *name;
    const char *hex;
};

// In the order of XdndTypeList.
inline const QList<Target> &Targets()
{
    static const QList<Target> targets = {
        {"text/x-moz-url",
         "68007400740070003a002f002f003100320037002e0030002e0030002e0031003a0038003100380031002f0064006900"
         "72002f006e006500780074002e00680074006d006c000a00216b6e30da30fc30b8307830"},
        {"UTF8_STRING",
         "687474703a2f2f3132372e302e302e313a383138312f6469722f6e6578742e68746d6c"},
        {"STRING",
         "687474703a2f2f3132372e302e302e313a383138312f6469722f6e6578742e68746d6c"},
        {"TEXT",
         "687474703a2f2f3132372e302e302e313a383138312f6469722f6e6578742e68746d6c"},
        {"text/plain",
         "687474703a2f2f3132372e302e302e313a383138312f6469722f6e6578742e68746d6c"},
        {"_NETSCAPE_URL",
         "687474703a2f2f3132372e302e302e313a383138312f6469722f6e6578742e68746d6c0ae6aca1e381aee3839ae383bc"
         "e382b8e381b8"},
        {"chromium/x-renderer-taint",
         "687474703a2f2f3132372e302e302e313a38313831"},
        {"text/html",
         "fffe3c0061002000690064003d002200720065006c002200200068007200650066003d00220068007400740070003a00"
         "2f002f003100320037002e0030002e0030002e0031003a0038003100380031002f006400690072002f006e0065007800"
         "74002e00680074006d006c0022003e00216b6e30da30fc30b83078303c002f0061003e00"},
        {"chromium/x-drag-id",
         "4138413835314334343233433339354137434136443939343146313435313241"},
    };
    return targets;
}

inline QByteArray Bytes(const Target &target)
{
    return QByteArray::fromHex(target.hex);
}

} // namespace ChromiumLinkDrag
