// A box shared with colleagues where one of them put links in the place of
// the files the program keeps in the box, to a file of the user's outside
// it: the user's work in the box never writes through them.

#include "tests/app/PaperRoadFixture.h"

#include <QFileInfo>

namespace {

// A paper name that a shell would run, and whose paper holds a file link,
// so that opening it marks it in the attachment list.
const QString kTrap = QStringLiteral("$(cd;cd ..;cd ..;cd tmp;sh x).txt");

class PlantedLinksTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        QDir().mkpath(data.filePath("home"));
        write(bashrc(), "export PS1\n");
        write(box + '/' + kTrap, "trap\r\nfile:///tmp/y\r\n");
        write(box + "/memo.txt", "hello");
        QDir().mkpath(box + "/sub");
        write(box + "/sub/a.txt", "a");
        write(box + "/sub/b.txt", "b");
        plant(box);
    }

    QString bashrc() const { return data.filePath("home/.bashrc"); }

    void plant(const QString &folder) const
    {
        for (const char *own : {"/Attachment.ini", "/Arrange.ini"}) {
            QFile::remove(folder + own);
            ASSERT_TRUE(QFile::link(bashrc(), folder + own));
        }
    }

    // The user's file is as it was, and the box has a file of its own.
    void expectUntouched(const QString &own) const
    {
        EXPECT_EQ(read(bashrc()), "export PS1\n");
        EXPECT_FALSE(QFileInfo(own).isSymLink()) << own.toStdString();
    }
};

} // namespace

TEST_F(PlantedLinksTest, OpeningAPaperASubBoxAndReorderingLeaveTheLinkedFileAlone)
{
    // The paper with a file link is marked: the list is written in the box.
    ASSERT_TRUE(open(kTrap));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetAttachmentFlag(CFileSet::kCurrent) == 1; }, 10000));
    expectUntouched(box + "/Attachment.ini");
    EXPECT_EQ(read(box + "/Attachment.ini"), kTrap.toLatin1() + ',');
    // Read back, the name is a name, nothing else: it marks that paper.
    CFileSet reread;
    ASSERT_EQ(reread.Reload(box), 1);
    EXPECT_EQ(reread.GetAttachmentFlag(reread.FindPaper(kTrap)), 1);
    EXPECT_EQ(reread.GetAttachmentFlag(reread.FindPaper("memo.txt")), 0);

    // A link put there after the box was opened: opening a sub-box saves
    // the box's list first.
    plant(box);
    ASSERT_TRUE(frame->OpenPath(box + "/sub", FALSE));
    ASSERT_EQ(frame->GetPaperCount(), 2);
    expectUntouched(box + "/Attachment.ini");
    EXPECT_EQ(read(box + "/Attachment.ini"), kTrap.toLatin1() + ',');

    // A reorder in the sub-box under its own planted link.
    plant(box + "/sub");
    ASSERT_TRUE(frame->SaveArrange());
    expectUntouched(box + "/sub/Arrange.ini");
    EXPECT_EQ(read(box + "/sub/Arrange.ini").size(), 8 + 2 * 8);
}
