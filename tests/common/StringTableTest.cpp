/*
 * Checks the per-program string tables. Tab-separated files named after a program are expected to
 * become numbered texts, with backslash escapes undone and comment, blank and non-numeric lines
 * skipped. A number given in two files of one program is reported as a duplicate. The tables built
 * into the resources are checked program by program. Naming the same program again is expected to
 * keep the table already read.
 */
#include "common/StringTable.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using TestFiles::writeFile;

namespace {

} // namespace

TEST(StringTable, ReadsNumberedTextsWithEscapesAndSkipsComments)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("vopa-a.tsv"),
              "# comment\n"
              "61617\t\\r\\n\\r\\n作成日: %s\n"
              "\n"
              "100\tC:\\\\path\\tx\r\n"
              "notanumber\tignored\n");
    // Another program's table, and leftovers of an edit, are not this program's.
    writeFile(dir.filePath("dadided-a.tsv"), "100\tother program\n");
    writeFile(dir.filePath("vopatag-a.tsv"), "100\tthe tag program\n");
    writeFile(dir.filePath("vopa-a.tsv.orig"), "100\tan old copy\n");

    // Only files named with the program, a hyphen and the .tsv ending are expected to count.
    // dadided-a.tsv belongs to another program, vopatag-a.tsv has a t after the vopa letters
    // rather than a hyphen, and the .orig copy has another ending, so the size stays 2.
    const StringTable table = StringTable::load("vopa", dir.path());
    EXPECT_EQ(table.size(), 2);
    EXPECT_EQ(table.text(61617), QString::fromUtf8("\r\n\r\n作成日: %s"));
    EXPECT_EQ(table.text(100), QStringLiteral("C:\\path\tx"));
    EXPECT_TRUE(table.text(5).isEmpty());
    EXPECT_TRUE(table.duplicates().isEmpty());
}

TEST(StringTable, ReportsANumberGivenTwice)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("vopa-a.tsv"), "7\tone\n");
    writeFile(dir.filePath("vopa-b.tsv"), "7\ttwo\n");
    // Number 7 in both vopa-a.tsv and vopa-b.tsv is expected to yield exactly {7}.
    EXPECT_EQ(StringTable::load("vopa", dir.path()).duplicates(), QList<int>{7});
}

// The tables compiled into the programs: every program's numbers are unique.
TEST(StringTable, CompiledTablesHaveNoDuplicateNumbers)
{
    QSet<QString> programs;
    // The greedy lowercase run must be followed by a hyphen, so each file gives the letters before
    // its first hyphen. vopa-a.tsv and vopa-b.tsv both give vopa, and the set loads each program
    // once.
    const QRegularExpression name(QStringLiteral("^([a-z]+)-.*\\.tsv$"));
    for (const QString &file : QDir(QStringLiteral(":/strings")).entryList()) {
        const auto match = name.match(file);
        if (match.hasMatch())
            programs.insert(match.captured(1));
    }
    for (const QString &program : programs) {
        const StringTable table = StringTable::load(program);
        EXPECT_TRUE(table.duplicates().isEmpty()) << program.toStdString();
    }
}

// The main program reads its table before it names itself: naming the same
// program again keeps the table read, another program's is read anew.
TEST(StringTable, NamingTheSameProgramKeepsTheTableRead)
{
    // Naming vopa twice lets current() be compared by address, since a new address would mean the
    // table was read again.
    StringTable::setProgram(QStringLiteral("vopa"));
    const StringTable *read = &StringTable::current();
    StringTable::setProgram(QStringLiteral("vopa"));
    EXPECT_EQ(&StringTable::current(), read);
    StringTable::setProgram(QStringLiteral("qorbin"));
    const StringTable &other = StringTable::current();
    // Different sizes for qorbin and vopa show that the switch read another table. The last call
    // restores vopa for the tests that follow.
    EXPECT_NE(other.size(), StringTable::load(QStringLiteral("vopa")).size());
    StringTable::setProgram(QStringLiteral("vopa"));
}
