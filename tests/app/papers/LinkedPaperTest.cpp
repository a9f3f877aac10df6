// A paper that is a symbolic link to a file in another folder: its saves
// write the file the link points to, beside that file, and the link stays a
// link; renamed from its heading or moved to another box, the link goes and
// its file stays where it is; a link to nothing is said in words and loses
// nothing.

#include "tests/app/PaperRoadFixture.h"

#include "common/StringIds.h"
#include "common/StringTable.h"

#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace {

class LinkedPaperTest : public PaperRoadFixture
{
protected:
    void SetUp() override
    {
        PaperRoadFixture::SetUp();
        QDir(frame->GetBackupFolder()).removeRecursively();
    }

    void prepare() override
    {
        elsewhere = data.filePath("Elsewhere");
        real = elsewhere + "/real.txt";
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        write(real, "real text");
        write(box + "/memo.txt", "hello");
        link("../Elsewhere/real.txt", "relative.txt");
        link(QFile::encodeName(real), "absolute.txt");
        link("relative.txt", "chained.txt");
    }

    void link(const QByteArray &text, const QString &name) const
    {
        ASSERT_EQ(::symlink(text.constData(), QFile::encodeName(box + '/' + name).constData()), 0);
    }

    static QByteArray linkText(const QString &path) { return TestFiles::linkText(path); }

    QString elsewhere, real;
};

} // namespace

TEST_F(LinkedPaperTest, TheSaveWritesTheFileTheLinkPointsToAndTheLinkStays)
{
    const struct
    {
        const char *name;
        QByteArray text;
    } links[] = {{"relative.txt", "../Elsewhere/real.txt"},
                 {"absolute.txt", QFile::encodeName(real)},
                 {"chained.txt", "relative.txt"}};
    QByteArray before = "real text";
    for (const auto &l : links) {
        SCOPED_TRACE(l.name);
        QDir(frame->GetBackupFolder()).removeRecursively();
        ASSERT_TRUE(open(l.name));
        typeAtEnd("+");
        expireSaveTimer();
        EXPECT_EQ(read(real), before + "+");
        EXPECT_EQ(linkText(box + '/' + l.name), l.text);
        EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden), QStringList{"real.txt"});
        // The backup of the opening holds the file's text as it was.
        ASSERT_EQ(backups().size(), 1);
        EXPECT_EQ(read(backups().first()), before);
        before += "+";
    }
    EXPECT_TRUE(modal.texts.isEmpty()) << modal.texts.join('|').toStdString();
}

TEST_F(LinkedPaperTest, ANewHeadingRenamesTheLinkAndAMoveTakesTheLinkToTheOtherBox)
{
    // The name is the box's: the link takes it, and the file it points to
    // keeps its own name in its own folder.
    ASSERT_TRUE(open("relative.txt"));
    retypeHeading("renamed");
    expireSaveTimer();
    EXPECT_FALSE(QFileInfo::exists(box + "/relative.txt"));
    EXPECT_EQ(linkText(box + "/renamed.txt"), "../Elsewhere/real.txt");
    EXPECT_EQ(read(real), "real text");
    settle(400);
    typeAtEnd("+");
    expireSaveTimer();
    EXPECT_EQ(read(real), "real text+");

    ASSERT_EQ(frame->MovePaperToBox(1, FALSE, FALSE), 1);
    EXPECT_FALSE(QFileInfo::exists(box + "/renamed.txt"));
    EXPECT_EQ(linkText(other + "/renamed.txt"), "../Elsewhere/real.txt");
    EXPECT_EQ(read(other + "/renamed.txt"), "real text+");
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden), QStringList{"real.txt"});
}

TEST_F(LinkedPaperTest, ALinkToNothingSaysSoAndKeepsTheTypingUntilItsFileIsBack)
{
    ASSERT_TRUE(open("absolute.txt"));
    ASSERT_TRUE(QFile::rename(real, real + ".away"));
    typeAtEnd("+");
    expireSaveTimer();
    // Nothing is made where the link points, and the link stays.
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden), QStringList{"real.txt.away"});
    EXPECT_EQ(linkText(box + "/absolute.txt"), QFile::encodeName(real));
    EXPECT_EQ(editor()->GetWindowText(), "absolute\r\nreal text+");
    const QStringList kept = backups();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(read(kept.first()), "absolute\r\nreal text+");
    EXPECT_EQ(modal.texts, QStringList{LoadString(IDS_LINK_TARGET_MISSING).arg("absolute.txt", real) + "\n"
                                       + LoadString(IDS_UNSAVED_PAPER_KEPT).arg(kept.first())});

    // Its file back, the next pause writes it.
    ASSERT_TRUE(QFile::rename(real + ".away", real));
    typeAtEnd("!");
    expireSaveTimer();
    EXPECT_EQ(read(real), "real text+!");
    EXPECT_EQ(modal.texts.size(), 1);
}

TEST_F(LinkedPaperTest, AnOpenPaperReplacedByALinkWritesTheLinksFileAndKeepsItsTextInABackup)
{
    ASSERT_TRUE(open("memo.txt"));
    typeAtEnd("!");
    expireSaveTimer();
    // Another program puts a link in the paper's place.
    const QString temporary = box + "/.memo-link";
    ASSERT_EQ(::symlink("../Elsewhere/real.txt", QFile::encodeName(temporary).constData()), 0);
    ASSERT_EQ(std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(box + "/memo.txt").constData()),
              0);
    typeAtEnd("?");
    expireSaveTimer();
    EXPECT_EQ(read(real), "hello!?");
    EXPECT_EQ(linkText(box + "/memo.txt"), "../Elsewhere/real.txt");
    QString keptText;
    for (const QString &backup : backups()) {
        if (read(backup) == "real text")
            keptText = backup;
    }
    ASSERT_FALSE(keptText.isEmpty());
    EXPECT_EQ(modal.texts.last(), LoadString(IDS_CHANGE_ELSEWHERE_KEPT).arg("memo.txt", keptText));
}
