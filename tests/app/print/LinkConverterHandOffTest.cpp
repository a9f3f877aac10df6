#include "app/print/LinkConverterHandOff.h"

#include "common/MarliskList.h"
#include "common/Names.h"
#include "platform/ipc/IpcClient.h"
#include "store/CFileSet.h"
#include "tests/app/RunningConverter.h"
#include "tests/support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using Selection = LinkConverterHandOff::Selection;

class LinkConverterHandOffTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *name : {"a.html", "b.txt", "c.htm", "d.mht", "紙のページ.html"})
            TestFiles::writeFile(box.filePath(QString::fromUtf8(name)), "x");
        files.Reload(box.path());
        LinkConverterHandOff::SetProgram(QStringLiteral("/nonexistent/marlisk"));
    }
    void TearDown() override { QFile::remove(LinkConverterHandOff::ListPath()); }

    int paper(const char *name) { return files.FindPaper(QString::fromUtf8(name)); }
    QString path(const char *name) { return box.filePath(QString::fromUtf8(name)); }
    QByteArray listBytes() { return TestFiles::readFile(LinkConverterHandOff::ListPath()); }

    QTemporaryDir box;
    CFileSet files;
};

} // namespace

TEST_F(LinkConverterHandOffTest, TheListHoldsTheHtmlPapersOfTheSelection)
{
    // The whole box, in paper order; ".mht" papers are never listed.
    EXPECT_EQ(LinkConverterHandOff::StartLinkConverter(files, false, Selection{true, false, {}}), 0);
    const QStringList all = LinkConverterHandOff::SelectedHtmlPapers(files, Selection{true, false, {}});
    EXPECT_EQ(all.size(), 3);
    EXPECT_EQ(listBytes(), MarliskList::Encode(MarliskList::Join(all)));

    // Selected rows of a focused list: a.html and b.txt give a.html alone,
    // 2 × (path length + 2) bytes.
    EXPECT_EQ(LinkConverterHandOff::StartLinkConverter(files, false,
                                                       Selection{false, true, {paper("a.html"), paper("b.txt")}}),
              0);
    EXPECT_EQ(listBytes().size(), 2 * (path("a.html").size() + 2));
    EXPECT_EQ(MarliskList::Decode(listBytes()), path("a.html") + QStringLiteral("\r\n"));

    // A path with Japanese characters, whole, as UTF-16.
    EXPECT_EQ(LinkConverterHandOff::StartLinkConverter(files, true, Selection{false, true, {paper("紙のページ.html")}}), 0);
    EXPECT_EQ(MarliskList::Decode(listBytes()), path("紙のページ.html") + QStringLiteral("\r\n"));

    // An unfocused list: the open paper.
    files.SetCurSel(paper("c.htm"));
    EXPECT_EQ(LinkConverterHandOff::StartLinkConverter(files, true, Selection{false, false, {paper("a.html")}}), 0);
    EXPECT_EQ(MarliskList::Decode(listBytes()), path("c.htm") + QStringLiteral("\r\n"));
}

TEST_F(LinkConverterHandOffTest, NothingToHandOver)
{
    // No selected row: nothing at all.
    EXPECT_EQ(LinkConverterHandOff::StartLinkConverter(files, true, Selection{false, true, {}}), 0);
    EXPECT_FALSE(QFile::exists(LinkConverterHandOff::ListPath()));
    EXPECT_EQ(LinkConverterHandOff::StartLinkConverter(files, true, Selection{false, true, {paper("b.txt")}}), 61354);
    EXPECT_FALSE(QFile::exists(LinkConverterHandOff::ListPath()));
    // The group row alone: a selected row without a paper.
    EXPECT_EQ(LinkConverterHandOff::StartLinkConverter(files, true, Selection{false, true, {}, true}), 61354);
    EXPECT_FALSE(QFile::exists(LinkConverterHandOff::ListPath()));

    QTemporaryDir textOnly;
    TestFiles::writeFile(textOnly.filePath("only.txt"), "x");
    CFileSet other;
    other.Reload(textOnly.path());
    EXPECT_EQ(LinkConverterHandOff::StartLinkConverter(other, false, Selection{true, false, {}}), 61353);
    EXPECT_FALSE(QFile::exists(LinkConverterHandOff::ListPath()));
}

// A running converter is told about the new list instead of a second start.
TEST_F(LinkConverterHandOffTest, ARunningConverterIsToldAboutTheList)
{
    RunningConverter running;
    EXPECT_EQ(LinkConverterHandOff::StartLinkConverter(files, true, Selection{false, true, {paper("a.html")}}), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(running.told, (QList<std::tuple<UINT, WPARAM, LPARAM>>{{WM_VOPA_CONVLIST, 1, 1}}));
    EXPECT_EQ(MarliskList::Decode(listBytes()), path("a.html") + QStringLiteral("\r\n"));
}

// The real converter, started with its switch and the list as separate
// arguments, takes the list and deletes it.
TEST_F(LinkConverterHandOffTest, StartsTheConverter)
{
    LinkConverterHandOff::SetProgram(QStringLiteral(VOPA_BIN_DIR "/marlisk"));
    EXPECT_EQ(LinkConverterHandOff::StartLinkConverter(files, false, Selection{false, true, {paper("a.html")}}), 0);
    WindowId converter = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (converter = FindWindow(VopaNames::kMarliskClass)) != 0; }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([] { return !QFile::exists(LinkConverterHandOff::ListPath()); }, 20000));
    const qint64 pid = GetWindowProcessId(converter);
    ASSERT_GT(pid, 0);
    ::kill(pid_t(pid), SIGKILL);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !IsWindow(converter); }, 20000));
}
