#pragma once

#include "platform/VopaSet.h"
#include "tests/support/TestMount.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

// A box whose folder holds the folders Windows leaves in the folders it
// shows, marked as Windows marks them, on a stick of each kind, and what
// Explorer lists of them: the folder menus list the same.
namespace WindowsFolders {

enum class Stick { Ntfs, Exfat };
const char *nameOf(Stick stick);
void PrintTo(Stick stick, std::ostream *out);
// The name of a test's case on a stick of that kind.
std::string caseName(const ::testing::TestParamInfo<Stick> &info);
// An empty stick of that kind; nullptr, with why, where the machine cannot
// mount one.
std::unique_ptr<TestMount> mount(Stick stick, QString *why);

// A stick of that kind whose folder box holds "System Volume Information"
// and "$RECYCLE.BIN" (hidden and system), "隠し箱" (hidden), "系統箱"
// (system, holding a plain folder), "小箱" (plain, holding only a hidden
// folder), "棚" (plain, holding only a system folder) and ".dot" (a name
// hidden here). The marks are "system.ntfs_attrib" where the stick keeps
// them (NTFS through ntfs-3g). nullptr, with why, where the machine cannot
// mount one.
std::unique_ptr<TestMount> stickWithBox(Stick stick, QString *box, QString *why);

// One level of a menu: its names in order, and whether each goes deeper.
struct Level
{
    QStringList names;
    QList<int> deeper;
    bool operator==(const Level &) const = default;
};
void PrintTo(const Level &level, std::ostream *out);
// What Explorer lists of the box's folder with Option/Jokyu and
// Option/System as given; on a stick that shows no marks (exFAT), all but
// the name hidden here.
Level shown(Stick stick, int jokyu, int system);

// The options' cases: each of Option/Jokyu and Option/System off and on.
struct Options
{
    int jokyu;
    int system;
};
inline const Options kOptions[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
inline void PrintTo(const Options &options, std::ostream *out)
{
    *out << "Jokyu " << options.jokyu << ", System " << options.system;
}
// Writes them as the options dialog does.
inline void writeOptions(const Options &options)
{
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Jokyu"), options.jokyu);
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("System"), options.system);
}

// A test on a stick of each kind holding such a box; the options it wrote
// go with it.
class StickBoxTest : public ::testing::TestWithParam<Stick>
{
protected:
    void SetUp() override
    {
        QString why;
        stick = stickWithBox(GetParam(), &box, &why);
        if (!stick)
            GTEST_SKIP() << "no stick: " << why.toStdString();
    }
    void TearDown() override { VopaSet::instance().removeSection(QStringLiteral("Option")); }

    std::unique_ptr<TestMount> stick;
    QString box;
};

} // namespace WindowsFolders
