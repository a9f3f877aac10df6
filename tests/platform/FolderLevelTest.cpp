// A level of a folder menu on a stick carried from Windows: the folders
// Windows hides are left out where the file system keeps its marks, as
// Explorer leaves them out, both from the level and from the question
// whether a folder goes deeper.

#include "platform/FolderLevel.h"

#include "tests/support/WindowsFolders.h"

#include <gtest/gtest.h>

using namespace WindowsFolders;

using FolderLevelOnStickTest = StickBoxTest;

TEST_P(FolderLevelOnStickTest, ALevelListsWhatExplorerShows)
{
    for (const Options &options : kOptions) {
        SCOPED_TRACE(::testing::PrintToString(options));
        const bool systemFolders = options.jokyu && options.system;
        QList<FolderLevel::Entry> entries;
        ASSERT_EQ(FolderLevel::Read(box, entries, 0, nullptr, systemFolders), FolderLevel::Outcome::Complete);
        FolderLevel::Probe(box, entries, 0, nullptr, systemFolders);
        Level level;
        for (const FolderLevel::Entry &entry : entries) {
            level.names << entry.name;
            level.deeper << entry.hasChildren;
        }
        EXPECT_EQ(level, shown(GetParam(), options.jokyu, options.system));
    }
}

INSTANTIATE_TEST_SUITE_P(Sticks, FolderLevelOnStickTest, ::testing::Values(Stick::Ntfs, Stick::Exfat),
                         caseName);
