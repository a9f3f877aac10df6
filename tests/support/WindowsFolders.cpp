/*
 * Builds, on an NTFS or exFAT test stick, the box of folders Windows leaves, and gives the menu
 * level each case expects. stickWithBox makes kMade's folders in order, each parent before its
 * children. On NTFS it also writes each folder's marks as a four-byte system.ntfs_attrib. shown()
 * gives what the tests compare against for the two options.
 */
#include "tests/support/WindowsFolders.h"

#include "tests/support/TestFiles.h"

#include <QDir>

#include <gtest/gtest.h>

namespace WindowsFolders {

namespace {

// Attribute bits, or-ed into a folder's marks.
constexpr quint32 kFolder = 0x10;
constexpr quint32 kHidden = 0x02;
constexpr quint32 kSystem = 0x04;

// One folder to make, relative to the box, with its marks.
struct Made
{
    const char16_t *path;
    quint32 marks;
};
const Made kMade[] = {
    {u"System Volume Information", kFolder | kHidden | kSystem},
    {u"$RECYCLE.BIN", kFolder | kHidden | kSystem},
    {u"隠し箱", kFolder | kHidden},
    {u"系統箱", kFolder | kSystem},
    {u"系統箱/中", kFolder},
    {u"小箱", kFolder},
    {u"小箱/隠れ", kFolder | kHidden},
    {u"棚", kFolder},
    {u"棚/奥", kFolder | kSystem},
    {u".dot", kFolder},
};

// Turns a UTF-16 literal into a QString.
QString u(const char16_t *text) { return QString::fromUtf16(text); }

} // namespace

// Shared by PrintTo and caseName, so printed values and case names agree.
const char *nameOf(Stick stick) { return stick == Stick::Ntfs ? "Ntfs" : "Exfat"; }

void PrintTo(Stick stick, std::ostream *out) { *out << nameOf(stick); }

std::string caseName(const ::testing::TestParamInfo<Stick> &info) { return nameOf(info.param); }

std::unique_ptr<TestMount> mount(Stick stick, QString *why)
{
    return stick == Stick::Ntfs ? TestMount::ntfs(why) : TestMount::exfat(why);
}

std::unique_ptr<TestMount> stickWithBox(Stick stick, QString *box, QString *why)
{
    std::unique_ptr<TestMount> mounted = mount(stick, why);
    // Returns the null pointer as mount gave it, with why filled and box untouched.
    if (!mounted)
        return mounted;
    *box = mounted->path() + "/box";
    for (const Made &made : kMade) {
        const QString path = *box + "/" + u(made.path);
        EXPECT_TRUE(QDir().mkpath(path)) << qPrintable(path);
        // exFAT gets the folders only, with no marks.
        if (stick == Stick::Ntfs)
            TestFiles::setNumberAttribute(path, "system.ntfs_attrib", made.marks, 4);
    }
    return mounted;
}

void PrintTo(const Level &level, std::ostream *out)
{
    // Example: names a, b with deeper {0, 1} print "a, b >"; value() gives 0 past the list's end,
    // so a short deeper list marks nothing.
    for (qsizetype i = 0; i < level.names.size(); ++i)
        *out << (i ? ", " : "") << level.names[i].toStdString() << (level.deeper.value(i) == 1 ? " >" : "");
}

Level shown(Stick stick, int jokyu, int system)
{
    if (stick == Stick::Exfat) {
        return {{"$RECYCLE.BIN", "System Volume Information", u(u"小箱"), u(u"棚"), u(u"系統箱"),
                 u(u"隠し箱")},
                {0, 0, 1, 1, 1, 0}};
    }
    // Only with both options on do 系統箱 and a deeper 棚 show; any other case lists the two plain
    // folders with no deeper mark.
    if (jokyu && system)
        return {{u(u"小箱"), u(u"棚"), u(u"系統箱")}, {0, 1, 1}};
    return {{u(u"小箱"), u(u"棚")}, {0, 0}};
}

} // namespace WindowsFolders
