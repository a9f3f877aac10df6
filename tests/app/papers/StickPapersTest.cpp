// Boxes where users carry them: on an exFAT stick (through its FUSE driver,
// or any folder met as a file system without RENAME_NOREPLACE and hard
// links), and a box whose folder refuses writes. Papers are made, renamed
// and moved there as anywhere, and what cannot be done is told with why. A
// box carried from Windows keeps its order, and its papers their labels,
// creation times and marks.

#include "tests/app/PaperRoadFixture.h"
#include "app/papers/PaperRoad.h"

#include "common/CommandIds.h"
#include "common/FileTime.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/FileAttributes.h"
#include "platform/NoReplaceRename.h"
#include "tests/support/TestMount.h"
#include "tests/support/WindowsFolders.h"

#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <functional>

namespace {

// Lists every entry of a folder, sorted by name, with hidden and system ones included, so that a
// temporary file left by a rename or save shows up in the checks.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The two places the suite runs in. One is the fixture's usual folders, with the rename helper
// made to act as on a file system without hard links. The other is a real exFAT mount.
enum class Place { WithoutLinks, ExfatStick };

const char *nameOf(Place place) { return place == Place::WithoutLinks ? "WithoutLinks" : "ExfatStick"; }

// Lets GoogleTest print the parameter by its name in failure messages.
void PrintTo(Place place, std::ostream *out) { *out << nameOf(place); }

class StickPapersTest : public PaperRoadFixture, public ::testing::WithParamInterface<Place>
{
protected:
    // The first two boxes on the stick, the second with a paper whose name
    // differs from a heading typed below only in case.
    void prepare() override
    {
        // On the plain folder, the fixture's own box and other stay in use. The no-links mode
        // switched on here is switched off in TearDown, after the fixture's own teardown.
        if (GetParam() == Place::WithoutLinks) {
            NoReplaceRename::actWithoutLinks(true);
        } else {
            QString why;
            stick = TestMount::exfat(&why);
            // Without a mount the test is skipped and the mount helper's reason is given.
            // GTEST_SKIP returns from prepare, so no folder is made.
            if (!stick)
                GTEST_SKIP() << "no exFAT stick: " << why.toStdString();
            box = stick->path() + "/Box";
            other = stick->path() + "/Other";
            QDir().mkpath(box);
            QDir().mkpath(other);
        }
        // The upper-case name differs only in case from the heading memo typed in the first test.
        // In both places, that heading must get the name memo (2).txt and leave this file alone.
        write(box + "/MEMO.TXT", "the user's memo");
    }
    void TearDown() override
    {
        PaperRoadFixture::TearDown();
        NoReplaceRename::actWithoutLinks(false);
    }

    std::unique_ptr<TestMount> stick;
};

} // namespace

TEST_P(StickPapersTest, PapersAreMadeRenamedAndMovedWithinTheStickAndNoneTakesAnothersPlace)
{
    // The new paper's first line becomes its heading and file name, and the rest is its body, so
    // the file holds only milk.
    frame->NewPaper(TRUE, TRUE);
    typeAtEnd("Shopping\r\nmilk");
    expireSaveTimer();
    EXPECT_EQ(read(box + "/Shopping.txt"), "milk");
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetPaperPath(CFileSet::kCurrent) == box + "/Shopping.txt"; },
                                3000));
    // A heading change renames it.
    retypeHeading("Groceries");
    expireSaveTimer();
    EXPECT_EQ(read(box + "/Groceries.txt"), "milk");
    EXPECT_FALSE(QFileInfo::exists(box + "/Shopping.txt"));
    settle(300);
    ASSERT_EQ(frame->GetPaperPath(CFileSet::kCurrent), box + "/Groceries.txt");
    // 他へ移す into the other box of the stick.
    ASSERT_EQ(frame->MovePaperToBox(1, FALSE, FALSE), 1);
    // The paper keeps its file name and its body in the second box.
    EXPECT_EQ(read(other + "/Groceries.txt"), "milk");
    settle(300);

    // A heading that differs from a paper's name only in case.
    frame->NewPaper(TRUE, TRUE);
    typeAtEnd("memo\r\nanother memo");
    expireSaveTimer();
    // The heading memo would take MEMO.TXT's place where case is ignored, so the paper gets the
    // next name with (2). The user's memo keeps its words.
    EXPECT_EQ(read(box + "/memo (2).txt"), "another memo");
    EXPECT_EQ(read(box + "/MEMO.TXT"), "the user's memo");

    EXPECT_TRUE(modal.texts.isEmpty()) << modal.texts.join('|').toStdString();
    // Nothing of the work is left behind.
    EXPECT_EQ(entries(box), QStringList({"MEMO.TXT", "memo (2).txt"}));
    EXPECT_EQ(entries(other), QStringList{"Groceries.txt"});
}

TEST_P(StickPapersTest, AHeadingOrNameChangedOnlyInCaseRenamesThePapersOwnFile)
{
    // The box is selected again after note.txt is written, so the list includes it before it is
    // opened by name.
    write(box + "/note.txt", "a note");
    frame->SelectBox(0, 0, 1, 1, 1);
    ASSERT_TRUE(open("note.txt"));
    // The heading typed anew, then the rename command.
    const auto byHeading = [this] {
        retypeHeading("Note");
        expireSaveTimer();
    };
    const auto byCommand = [this] {
        answerName("NOTE");
        frame->RouteCommand(ID_RENAME);
    };
    const struct
    {
        std::function<void()> rename;
        QString name;
    } renames[] = {{byHeading, "Note"}, {byCommand, "NOTE"}};
    for (const auto &rename : renames) {
        SCOPED_TRACE(rename.name.toStdString());
        rename.rename();
        settle(300);
        // Exactly two entries show that the rename left neither a copy under the old name nor a
        // temporary file, even where the old and new names count as the same.
        EXPECT_EQ(entries(box), QStringList({"MEMO.TXT", rename.name + ".txt"}));
        EXPECT_EQ(read(box + '/' + rename.name + ".txt"), "a note");
        // The list, the open paper and its heading agree.
        EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), box + '/' + rename.name + ".txt");
        // The list's selection, read through the CFileSet base, must be the index found under the
        // new name, so the list and the open paper point to the same entry.
        EXPECT_EQ(frame->FindPaper(rename.name + ".txt"), frame->CFileSet::GetCurSel());
        QString heading;
        editor()->GetHeadingTitle(heading);
        EXPECT_EQ(heading, rename.name);
    }
    EXPECT_TRUE(modal.texts.isEmpty()) << modal.texts.join('|').toStdString();
}

TEST_P(StickPapersTest, ASubBoxRenamedOnlyInCaseTakesItsNewNameAndATakenNameIsToldWithItsCause)
{
    // sub is to be renamed to Sub, which differs only in case. taken is an existing name for the
    // rename below that must fail.
    ASSERT_TRUE(QDir().mkpath(box + "/sub") && QDir().mkpath(box + "/taken"));
    write(box + "/sub/inner.txt", "inside");
    ASSERT_TRUE(frame->OpenPath(box + "/sub", FALSE));
    // The topic pointer is kept across both renames, and its current path and name are read
    // through it after each one.
    const CTopic *current = frame->GetTopic(CFileSet::kCurrent);
    answerName("Sub");
    frame->RouteCommand(ID_RENAME_SUBFOLDER);
    EXPECT_EQ(current->GetCurrentPath(), box + "/Sub");
    EXPECT_EQ(current->GetCurrentName(), "Sub");
    EXPECT_EQ(QDir(box).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"Sub", "taken"}));
    EXPECT_EQ(read(box + "/Sub/inner.txt"), "inside");
    EXPECT_TRUE(modal.texts.isEmpty()) << modal.texts.join('|').toStdString();

    answerName("taken");
    frame->RouteCommand(ID_RENAME_SUBFOLDER);
    // The failure is told as one prompt: the rename-failed text, a line break, then the cause that
    // the name is taken. Afterwards the sub-box still has the name Sub.
    EXPECT_EQ(modal.texts, QStringList{LoadString(IDS_RENAME_FAILED) + '\n' + LoadString(IDS_CAUSE_NAME_TAKEN)});
    EXPECT_EQ(current->GetCurrentPath(), box + "/Sub");
    EXPECT_EQ(QDir(box).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"Sub", "taken"}));
}

// Runs every StickPapersTest case once in each place, and each test name ends in the place's name.
INSTANTIATE_TEST_SUITE_P(Places, StickPapersTest, ::testing::Values(Place::WithoutLinks, Place::ExfatStick),
                         [](const ::testing::TestParamInfo<Place> &info) { return nameOf(info.param); });

namespace {

// The second box's folder is a read-only mount.
class RefusingBoxTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        write(box + "/memo.txt", "hello");
        QString why;
        // The read-only view is made from the second box's folder, and other is then pointed at
        // the mount's own path.
        view = TestMount::readOnlyView(other, &why);
        if (!view)
            GTEST_SKIP() << "no read-only mount: " << why.toStdString();
        other = view->path();
    }
    void TearDown() override
    {
        PaperRoadFixture::TearDown();
        // The mount is released only after the fixture's teardown, so that teardown runs while the
        // mount still exists.
        view.reset();
    }

    std::unique_ptr<TestMount> view;
};

} // namespace

TEST_F(RefusingBoxTest, AMoveOrCopyThatTheTargetRefusesSaysWhichPaperStayedAndWhy)
{
    ASSERT_TRUE(open("memo.txt"));
    typeAtEnd("!");
    // A move and then a copy are tried. After each one, the paper, with the typed ! saved into it,
    // stays in the first box as the current paper, and the read-only view stays empty.
    for (const BOOL copy : {FALSE, TRUE}) {
        modal.texts.clear();
        EXPECT_EQ(frame->MovePaperToBox(1, copy, FALSE), 0);
        // The prompt names the failed action, then gives one line for the paper that stayed: a
        // bullet, the file name, a full-width colon and the read-only cause.
        EXPECT_EQ(modal.texts, QStringList{LoadString(copy ? IDS_NOT_COPIED : IDS_NOT_MOVED)
                                           + QString::fromUtf8("\n・memo.txt：") + LoadString(IDS_CAUSE_READ_ONLY)});
        EXPECT_EQ(read(box + "/memo.txt"), "hello!");
        EXPECT_TRUE(entries(other).isEmpty());
        EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), box + "/memo.txt");
    }
}

TEST_F(RefusingBoxTest, ANewPaperTheBoxRefusesIsKeptAndTheTrueCauseIsTold)
{
    // The second box, the read-only one, is selected, so the new paper is made there.
    frame->SelectBox(1, 0, 1, 1, 1);
    frame->NewPaper(TRUE, TRUE);
    typeAtEnd("Plan\r\nsteps");
    expireSaveTimer();
    const QString told = modal.texts.join('|');
    // The read-only cause must come right after the creation-failure text, and the prompt must not
    // blame another program.
    EXPECT_TRUE(told.startsWith(LoadString(IDS_CREATION_FAILED) + '\n' + LoadString(IDS_CAUSE_READ_ONLY) + '\n'))
        << told.toStdString();
    EXPECT_FALSE(told.contains(QString::fromUtf8("他のソフト"))) << told.toStdString();
    const QStringList kept = backups();
    // The box refused the file, so the typed body must be found in at least one backup.
    EXPECT_TRUE(
        std::any_of(kept.begin(), kept.end(), [](const QString &backup) { return read(backup).contains("steps"); }));
}

namespace {

using WindowsFolders::Stick;

// A box carried from Windows on an NTFS or exFAT stick: three papers made
// in 2014, 2015 and 2016, written since, in an order of the user's own in
// "Arrange.ini"; on NTFS with their Windows creation times and marks, the
// second marked read-only there.
class WindowsStickFixture : public PaperRoadFixture
{
protected:
    // Each subclass chooses which kind of stick the shared preparation mounts.
    virtual Stick kind() const = 0;

    // One paper to make: its name, its creation and last-write times as ISO strings, and the
    // Windows attribute value, which is set only on NTFS.
    struct Made
    {
        const char *name;
        const char *created;
        const char *written;
        quint32 attributes;
    };

    void prepare() override
    {
        QString why;
        stick = WindowsFolders::mount(kind(), &why);
        if (!stick)
            GTEST_SKIP() << "no " << WindowsFolders::nameOf(kind()) << " stick: " << why.toStdString();
        box = stick->path() + QString::fromUtf8("/標準");
        QDir().mkpath(box);
        // Arrange.ini is built as an 8-byte header of two little-endian 32-bit numbers, 170 and 3.
        // It is followed by one 8-byte key for each paper in kMade's order, with the low 32 bits
        // of each key written first.
        QByteArray order(8, '\0');
        qToLittleEndian<qint32>(170, order.data());
        qToLittleEndian<qint32>(3, order.data() + 4);
        for (const Made &paper : kMade) {
            const QString path = box + "/" + QString::fromUtf8(paper.name);
            TestFiles::writeFile(path, "本文\r\n");
            ASSERT_TRUE(FileAttributes::setLastWriteTime(path, utc(paper.written)));
            if (kind() == Stick::Ntfs) {
                TestFiles::setNumberAttribute(path, FileAttributes::kWindowsCreationTime, utc(paper.created).value(), 8);
                TestFiles::setNumberAttribute(path, FileAttributes::kWindowsAttributes, paper.attributes, 4);
            }
            // Each key comes from CFileSet::OrderKey applied to the paper's creation time
            // converted to local time, so the stored order depends on creation and not on the last
            // write.
            const quint64 key = CFileSet::OrderKey(FileTime::toLocal(utc(paper.created)));
            char bytes[8];
            qToLittleEndian<quint32>(quint32(key), bytes);
            qToLittleEndian<quint32>(quint32(key >> 32), bytes + 4);
            order.append(bytes, 8);
        }
        TestFiles::writeFile(box + "/Arrange.ini", order);
        // The bytes are kept so that a test can check that Arrange.ini is left exactly as written.
        arrange = order;
    }

    static FILETIME utc(const char *iso)
    {
        return FileTime::fromDateTime(QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate));
    }

    // The papers are listed as 草稿, 日記, メモ, while their creation years run 2016, 2014, 2015, and
    // the NTFS test expects the list in this written order. メモ carries 0x21, which NtfsStickTest
    // expects to open write-protected; the others carry 0x20.
    static constexpr Made kMade[] = {
        {"草稿.txt", "2016-01-20T18:45:00", "2016-02-11T10:00:00", 0x20},
        {"日記.txt", "2014-03-01T09:00:00", "2024-11-02T21:10:00", 0x20},
        {"メモ.txt", "2015-07-14T12:30:00", "2025-01-05T08:00:00", 0x21},
    };
    std::unique_ptr<TestMount> stick;
    QByteArray arrange;
};

class WindowsStickTest : public WindowsStickFixture, public ::testing::WithParamInterface<Stick>
{
protected:
    // The parameter chooses NTFS or exFAT for each WindowsStickTest case.
    Stick kind() const override { return GetParam(); }
};

// Windows' marks, which exFAT through its FUSE driver does not show.
class NtfsStickTest : public WindowsStickFixture
{
protected:
    Stick kind() const override { return Stick::Ntfs; }
};

} // namespace

TEST_P(WindowsStickTest, APaperTypedIntoKeepsItsLabelAndTheBoxItsOrder)
{
    const QString diary = box + QString::fromUtf8("/日記.txt");
    ASSERT_TRUE(open(QString::fromUtf8("日記.txt")));
    // Label 2 is set on the diary before two rounds of typing and saving, and the label must
    // survive both.
    ASSERT_TRUE(frame->SetPaperLabel(CFileSet::kCurrent, 2));
    for (const char *word : {"一語", "二語"}) {
        typeAtEnd(QString::fromUtf8(word));
        expireSaveTimer();
    }
    EXPECT_EQ(read(diary), QString::fromUtf8("本文\r\n一語二語").toUtf8());
    settle(300);
    // The checks below follow a fresh selection of the box, made after the saves.
    frame->SelectBox(0, 0, 1, 1, 1);

    EXPECT_EQ(frame->GetPaperLabel(frame->FindPaper(QString::fromUtf8("日記.txt"))), 2);
    // Arrange.ini must come through the saves unchanged, byte for byte.
    EXPECT_EQ(read(box + "/Arrange.ini"), arrange);
    // Only the NTFS mount carries Windows creation times and attributes, so the order, the
    // creation time and the attribute names are checked there alone.
    if (kind() == Stick::Ntfs) {
        QStringList order;
        for (int i = 0; i < frame->GetPaperCount(); ++i)
            order << frame->GetPaperFileName(i);
        EXPECT_EQ(order, (QStringList{"草稿.txt", "日記.txt", "メモ.txt"}));
        EXPECT_EQ(TestFiles::numberAttribute(diary, FileAttributes::kWindowsCreationTime),
                  utc("2014-03-01T09:00:00").value());
        EXPECT_EQ(TestFiles::attributeNames(diary), QStringList{"user.VOPA_LABEL"});
    }
    EXPECT_TRUE(modal.texts.isEmpty()) << modal.texts.join('|').toStdString();
}

TEST_F(NtfsStickTest, APaperWindowsMarksReadOnlyOpensWriteProtected)
{
    const QString memo = box + QString::fromUtf8("/メモ.txt");
    ASSERT_TRUE(open(QString::fromUtf8("メモ.txt")));
    // メモ.txt carries 0x21 from kMade and must open write-protected.
    EXPECT_TRUE(frame->IsReadOnly());
    // The title bar option is turned on so that the title shows the write-protect mark.
    __WriteProfileInt("Option", "TitleBar", 1);
    frame->UpdateTitleBar(0);
    EXPECT_TRUE(frame->windowTitle().contains(QString::fromUtf8("（書き込み禁止）"))) << frame->windowTitle().toStdString();
    typeAtEnd("!");
    // Typing into the write-protected paper starts no autosave, and the file and its Windows
    // attributes stay as they were made.
    EXPECT_FALSE(frame->IsTimerRunning(FrameHost::kAutoSaveTimer));
    EXPECT_EQ(read(memo), "本文\r\n");
    EXPECT_EQ(TestFiles::numberAttribute(memo, FileAttributes::kWindowsAttributes), 0x21u);
}

// The list leaves out what Windows marks hidden or system, as Explorer
// does; named to the program (a second start's path, a link), such a paper
// opens and takes typing, as Windows opens it, and keeps its marks.
TEST_F(NtfsStickTest, APaperWindowsMarksHiddenOrSystemOpensWhenItsPathIsNamed)
{
    // In each case a paper is written and given its attributes, and the box is selected again;
    // FindPaper on the paper's full path must then give -1, because the list leaves it out.
    for (const auto &[name, marks] : {std::pair{"隠し.txt", 0x22u}, std::pair{"系統.txt", 0x24u}}) {
        SCOPED_TRACE(name);
        const QString path = box + "/" + QString::fromUtf8(name);
        TestFiles::writeFile(path, "隠れた本文");
        TestFiles::setNumberAttribute(path, FileAttributes::kWindowsAttributes, marks, 4);
        frame->SelectBox(0, 0, 1, 1, 1);
        ASSERT_EQ(frame->FindPaper(path, TRUE), -1);

        ASSERT_TRUE(frame->OpenPath(path, FALSE));
        EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), path);
        // The editor shows the file's base name as the heading line, followed by the body.
        EXPECT_EQ(editor()->GetWindowText(), QFileInfo(path).completeBaseName() + QString::fromUtf8("\r\n隠れた本文"));
        typeAtEnd("!");
        expireSaveTimer();
        EXPECT_EQ(read(path), QString::fromUtf8("隠れた本文!").toUtf8());
        // The save keeps the Windows attributes that hide the paper from the list.
        EXPECT_EQ(TestFiles::numberAttribute(path, FileAttributes::kWindowsAttributes), marks);
        EXPECT_TRUE(modal.texts.isEmpty()) << modal.texts.join('|').toStdString();
        // A listed paper is opened before the next case, so the next case starts with the hidden
        // one closed.
        ASSERT_TRUE(open(QString::fromUtf8("草稿.txt")));
    }
}

// WindowsStickTest runs once on NTFS and once on exFAT, and each case is named by
// WindowsFolders::caseName.
INSTANTIATE_TEST_SUITE_P(Drives, WindowsStickTest, ::testing::Values(Stick::Ntfs, Stick::Exfat),
                         WindowsFolders::caseName);
