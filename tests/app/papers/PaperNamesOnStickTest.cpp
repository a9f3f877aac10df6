// Papers whose names Windows cannot open, moved, copied or named into a box
// on an exFAT stick that a Windows PC is to read: each takes the name
// Windows opens (a device name, a dot at the end), its text whole and a
// page's links led into its folder's new name, or stays and the user reads
// why (a character no Windows name holds).

#include "tests/app/PaperRoadFixture.h"
#include "app/papers/PaperRoad.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "tests/support/TestMount.h"

#include <QFileInfo>
#include <QUrl>

namespace {

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A captured page links its pictures percent-encoded.
QByteArray capturedPage(const QByteArray &title)
{
    return "<html><head><meta charset=utf-8></head><body><img src=\"" + QUrl::toPercentEncoding(title)
        + ".files/a.png\"></body></html>";
}

// "Box" on the home disk, "Other" on an exFAT stick of the test's own.
class PaperNamesOnStickTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        QString why;
        stick = TestMount::exfat(&why);
        if (!stick)
            GTEST_SKIP() << "no exFAT stick: " << why.toStdString();
        other = stick->path() + "/Other";
        QDir().mkpath(other);
        write(box + "/末尾ドット.", "a trailing dot");
        write(box + "/aux.txt", "a device name");
        write(box + "/予定:午後.txt", "a colon");
        QDir().mkpath(box + "/con.files");
        write(box + "/con.html", capturedPage("con"));
        write(box + "/con.files/a.png", "png");
    }

    // 他へ移す (or its copy) of a paper of "Box" into the stick's box; 1
    // where it went.
    void sendToStick(const QString &name, BOOL copy, int went = 1)
    {
        settle(300);
        frame->SelectBox(0, 0, 1, 1, 1);
        // A page's source, so that no web engine starts.
        if (name.endsWith(".html"))
            frame->SetHtmlView(2, frame->FindPaper(name));
        ASSERT_TRUE(open(name));
        ASSERT_EQ(frame->MovePaperToBox(1, copy, FALSE), went);
    }

    std::unique_ptr<TestMount> stick;
};

} // namespace

TEST_F(PaperNamesOnStickTest, PapersMovedOrCopiedToTheStickTakeTheNamesWindowsOpensOrStaySayingWhy)
{
    sendToStick("aux.txt", TRUE);
    for (const QString name : {"末尾ドット.", "aux.txt", "con.html"}) {
        SCOPED_TRACE(name.toStdString());
        sendToStick(name, FALSE);
    }
    // The copy's fitted name was taken by then: the moved paper is numbered.
    EXPECT_EQ(entries(other),
              QStringList({"aux_ (2).txt", "aux_.txt", "con_.files", "con_.html", "末尾ドット．"}));
    EXPECT_EQ(read(other + "/末尾ドット．"), "a trailing dot");
    EXPECT_EQ(read(other + "/aux_.txt"), "a device name");
    EXPECT_EQ(read(other + "/aux_ (2).txt"), "a device name");
    EXPECT_EQ(read(other + "/con_.html"), capturedPage("con_"));
    EXPECT_EQ(read(other + "/con_.files/a.png"), "png");
    EXPECT_TRUE(modal.texts.isEmpty()) << modal.texts.join('|').toStdString();

    // A colon is the user's to change: the paper stays, and the user reads
    // that the stick takes no such name.
    sendToStick("予定:午後.txt", FALSE, 0);
    ASSERT_EQ(modal.texts.size(), 1);
    EXPECT_EQ(modal.texts[0].toStdString(),
              (LoadString(IDS_NOT_MOVED) + "\n"
               + LoadString(IDS_NOT_MOVED_ENTRY_CAUSE).arg("予定:午後.txt", LoadString(IDS_CAUSE_NAME_REFUSED)))
                  .toStdString());
    EXPECT_EQ(entries(box), QStringList{"予定:午後.txt"});
    EXPECT_EQ(read(box + "/予定:午後.txt"), "a colon");
}

TEST_F(PaperNamesOnStickTest, AFolderHoldingANameWindowsCannotOpenStaysAndTheUserReadsWhich)
{
    QDir().mkpath(box + "/束/sub");
    write(box + "/束/sub/予定: 午後.txt", "inside");
    EXPECT_FALSE(frame->Papers().MovePapers({box + "/束"}, other, 1001, FALSE, FALSE));
    ASSERT_EQ(modal.texts.size(), 1);
    EXPECT_EQ(modal.texts[0].toStdString(),
              (LoadString(IDS_NOT_MOVED) + "\n"
               + LoadString(IDS_NOT_MOVED_ENTRY_CAUSE)
                     .arg("束", "中の「sub/予定: 午後.txt」はWindowsでは開けない名前です。名前を変えてから、もう一度どうぞ。"))
                  .toStdString());
    EXPECT_EQ(read(box + "/束/sub/予定: 午後.txt"), "inside");
    EXPECT_TRUE(entries(other).isEmpty());
}

TEST_F(PaperNamesOnStickTest, AHeadingNamesAPaperOnTheStickAsWindowsOpensIt)
{
    frame->SelectBox(1, 0, 1, 1, 1);
    frame->NewPaper(TRUE, TRUE);
    // A device name before the first of two dots: Windows reads it so.
    typeAtEnd("aux.v2.txt\r\nbody");
    expireSaveTimer();
    EXPECT_EQ(entries(other), QStringList{"aux_.v2.txt"});
    EXPECT_EQ(read(other + "/aux_.v2.txt"), "body");
}
