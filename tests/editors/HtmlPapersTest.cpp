/*
 * Tests HtmlPapers through a FakeBrowserFrame, whose public fields set the open path, view mode
 * and charsets and count what HtmlPapers writes, reopens and backs up, and what it tells the user.
 * The tests cover the list of saved MHT archives, closing an archive whose last boundary has no
 * end mark, refusing to write an archive that cannot be split, encoded or replaced, and which
 * papers SaveCurrentPaper writes. Each test builds its own frame and HtmlPapers, so no state
 * passes from one test to the next.
 */
#include "editors/HtmlPapers.h"

#include "common/StringTable.h"
#include "platform/FileAttributes.h"
#include "tests/editors/FakeBrowserFrame.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using TestFiles::readFile;

namespace {

// The head declares the boundary "----=_Part". Each part then opens with "--" before that
// boundary, which is why kHtmlPart and the tests start their parts with "------=_Part".
const QByteArray kHeader = "MIME-Version: 1.0\r\nContent-Type: multipart/related;\r\n\ttype=\"text/html\";\r\n"
                           "\tboundary=\"----=_Part\"\r\n\r\n";
// One utf-8 text/html part ending in a blank line; each test appends a closing boundary or further
// parts after it.
const QByteArray kHtmlPart = "------=_Part\r\nContent-Type: text/html; charset=\"utf-8\"\r\n"
                             "Content-Location: http://example.com/\r\n\r\n<html><body>x</body></html>\r\n\r\n";

} // namespace

TEST(HtmlPapers, KeepsOneEntryPerSavedArchive)
{
    FakeBrowserFrame frame;
    HtmlPapers papers(&frame);
    // The upper-case extension is kept exactly as written in the entry, as the first expectation
    // shows.
    frame.openPath = "/box/a.MHT";
    // TRUE without a path records the frame's open path. The second identical call adds no
    // duplicate, and the explicit .html path is not recorded as an archive.
    papers.TrackMhtEdit(TRUE);
    papers.TrackMhtEdit(TRUE);
    papers.TrackMhtEdit(TRUE, "/box/page.html");
    EXPECT_EQ(papers.SavedMhtPapers(), QStringList{"/box/a.MHT"});

    papers.TrackMhtEdit(FALSE, "/box/a.mht"); // the exact name only
    EXPECT_EQ(papers.SavedMhtPapers().size(), 1);
    papers.TrackMhtEdit(FALSE, "/box/a.MHT");
    EXPECT_TRUE(papers.SavedMhtPapers().isEmpty());

    // With no open path, TRUE without a path has nothing to record.
    frame.openPath.clear();
    papers.TrackMhtEdit(TRUE);
    EXPECT_TRUE(papers.SavedMhtPapers().isEmpty());
}

TEST(HtmlPapers, ClosesAnArchiveInPlaceAndKeepsItsTime)
{
    QTemporaryDir dir;
    FakeBrowserFrame frame;
    HtmlPapers papers(&frame);
    frame.openPath = dir.filePath("page.mht");
    // A byte that is not text in any code stays exactly as it was.
    const QByteArray body = kHeader + kHtmlPart + "------=_Part\r\nContent-Type: image/png\r\n\r\n\x89PNG\xff\xfe\r\n";
    // The last line is a boundary without the closing "--", which OnReadPendingMht is expected to
    // add.
    ASSERT_TRUE(AtomicFile::write(frame.openPath, body + "------=_Part\r\n"));
    // FILETIME counts 100-nanosecond units, so 10'000'000 × 3600 moves the write time back one
    // hour. The check after the repair proves this old time is restored, not replaced by the time
    // of the write.
    const FILETIME old = FILETIME::fromValue(FileAttributes::lastWriteTime(frame.openPath).value() - 10'000'000ULL * 3600);
    ASSERT_TRUE(FileAttributes::setLastWriteTime(frame.openPath, old));

    // Only the end mark changes, to "------=_Part--\r\n". The write time is set back, and the
    // frame is asked to reopen the paper once.
    papers.OnReadPendingMht();
    EXPECT_EQ(readFile(frame.openPath), body + "------=_Part--\r\n");
    EXPECT_EQ(FileAttributes::lastWriteTime(frame.openPath), old);
    EXPECT_EQ(frame.reopened, 1);

    // Closed now: the next check leaves it alone.
    papers.OnReadPendingMht();
    EXPECT_EQ(frame.reopened, 1);
    EXPECT_EQ(frame.writes, 1);
}

TEST(HtmlPapers, NeverBreaksTheHeaderOfAnArchiveWithoutParts)
{
    QTemporaryDir dir;
    FakeBrowserFrame frame;
    HtmlPapers papers(&frame);
    frame.openPath = dir.filePath("cut.mht");
    ASSERT_TRUE(AtomicFile::write(frame.openPath, kHeader));
    papers.OnReadPendingMht();
    EXPECT_EQ(readFile(frame.openPath), kHeader);
    EXPECT_EQ(frame.writes, 0);
    EXPECT_EQ(frame.reopened, 0);
}

TEST(HtmlPapers, WritesNoArchiveItCouldNotCut)
{
    QTemporaryDir dir;
    FakeBrowserFrame frame;
    HtmlPapers papers(&frame);
    frame.openPath = dir.filePath("page.mht");
    ASSERT_TRUE(AtomicFile::write(frame.openPath, "not an archive"));
    // Text without the archive's structure cannot be split, so the save after it refuses, gives
    // one message (compared by its string-table id) and leaves the file untouched.
    EXPECT_FALSE(papers.SplitMhtHtmlPart("not an archive"));
    QString html = "<html></html>";
    EXPECT_FALSE(papers.SaveMhtHtmlPart(html));
    EXPECT_EQ(frame.messages, QStringList{LoadString(62104)});
    EXPECT_EQ(readFile(frame.openPath), "not an archive");

    // A code no converter serves writes nothing either.
    ASSERT_TRUE(papers.SplitMhtHtmlPart(kHeader + kHtmlPart + "------=_Part--\r\n"));
    frame.currentCharset = "x-no-such-code";
    EXPECT_FALSE(papers.SaveMhtHtmlPart(html));
    EXPECT_EQ(frame.messages.last(), LoadString(62105));
    EXPECT_EQ(readFile(frame.openPath), "not an archive");
    EXPECT_TRUE(papers.SavedMhtPapers().isEmpty());

    // Nor is a write-protected archive replaced; the user is told.
    frame.currentCharset = "utf-8";
    // Read access only, for owner, group and others. The split and the charset are now valid, so
    // the failure can come only from replacing the file.
    ASSERT_TRUE(QFile::setPermissions(frame.openPath, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    EXPECT_FALSE(papers.SaveMhtHtmlPart(html));
    EXPECT_EQ(frame.messages.last(), LoadString(61266));
    EXPECT_EQ(readFile(frame.openPath), "not an archive");
    EXPECT_TRUE(papers.SavedMhtPapers().isEmpty());
}

// In these cases the result is 1 only for view mode 1, with either an .html or an .mht path. The
// host shows no page here, so no case writes or backs up a file, as the counts after the loop
// check.
TEST(HtmlPapers, SavesOnlyPagesEditedInTheBrowserButAlwaysKeepsTheDateEntry)
{
    FakeBrowserFrame frame;
    HtmlPapers papers(&frame);
    struct Case
    {
        const char *path;
        int viewMode;
        int result;
    } cases[] = {
        {"/box/note.txt", 2, 0},
        {"/box/page.html", 0, 0},
        {"/box/page.html", 2, 0},
        {"/box/page.html", 1, 1}, // edited, but the host has no browser to ask
        {"/box/page.mht", 1, 1},
    };
    for (const auto &c : cases) {
        frame.openPath = c.path;
        frame.viewMode = c.viewMode;
        // Cleared each round so that every case sees only its own date entry.
        frame.dateEntries.clear();
        EXPECT_EQ(papers.SaveCurrentPaper(), c.result) << c.path << " " << c.viewMode;
        EXPECT_EQ(frame.dateEntries, QStringList{c.path});
    }
    EXPECT_EQ(frame.writes, 0);
    EXPECT_EQ(frame.backups, 0);
}
