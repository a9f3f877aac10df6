// A save of the user's that a killed program left unfinished in a shared
// paper, which a colleague wrote since: as the box is opened, the user's
// typing goes to the backups and the user reads where it is.

#include "tests/app/PaperRoadFixture.h"

#include "common/StringTable.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace {

class UnfinishedSaveTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        write(box + "/議事録.txt", "the colleague's text since");
        record = box + "/.議事録.txt.voparedo-Ab12Cd";
        TestFiles::writeFile(record, TestFiles::redoRecordFor(box + "/議事録.txt", "the user's typing",
                                                               QByteArray("the text before")));
        ASSERT_EQ(::chmod(QFile::encodeName(record).constData(), 0600), 0);
    }

    QString record;
};

} // namespace

TEST_F(UnfinishedSaveTest, OpeningTheBoxKeepsTheTypingInABackupAndSaysWhere)
{
    settle();
    const QStringList kept = backups();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(read(kept.first()), "the user's typing");
    EXPECT_EQ(modal.texts, QStringList{LoadString(62278).arg("議事録.txt", kept.first())});
    EXPECT_EQ(read(box + "/議事録.txt"), "the colleague's text since");
    EXPECT_FALSE(QFileInfo::exists(record));
    EXPECT_GE(frame->FindPaper("議事録.txt"), 0);

    // Said once: the box read again finds nothing more to say.
    frame->SelectBox(1, 0, 1, 1, 1);
    frame->SelectBox(0, 0, 1, 1, 1);
    settle();
    EXPECT_EQ(modal.texts.size(), 1);
}
