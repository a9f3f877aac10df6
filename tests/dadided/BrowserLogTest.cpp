/*
 * Exercises how a capture folds a browser's page log into the captured selection. Merging takes
 * the log's head or title into the selection's html. Decoding reads a log in the charset its meta
 * tag declares. The last test sets a capture state, writes firefox.log into the fixed folder, and
 * expects three outcomes: the log is used and deleted, kept when a debug setting says so, and
 * ignored when its path is a symbolic link.
 */
#include "dadided/BrowserLog.h"
#include "dadided/CMainWnd.h"
#include "dadided/CMultiLangageControl.h"
#include "dadided/StationCapture.h"
#include "platform/VopaSet.h"
#include "tests/dadided/CaptureTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(BrowserLogTest, TheExtensionsPageIsMergedIntoTheSelection)
{
    const struct {
        const char *html;
        const char *log;
        const char *merged;
    } cases[] = {
        // Without a head of its own the selection gets the log's head behind its html tag.
        {"<html><body>sel</body></html>", "<html><head><title>T</title></head><body>page</body></html>",
         "<html><head><title>T</title></head><body>sel</body></html>"},
        // A log without a head gives its title.
        {"<html><head></head><body>sel</body></html>", "<title>Only</title>page",
         "<html><head><title>Only</title></head><body>sel</body></html>"},
        {"<html><body>sel</body></html>", "<!DOCTYPE html>\n<html><head></head></html>",
         "<!DOCTYPE html>\n<html><head></head><body>sel</body></html>"},
    };
    // Three shapes are covered. In the first, a selection with no head takes the log's whole head.
    // In the second, an empty head takes the title of a log that has no head. In the third, a
    // log's doctype comes along and its empty head fills the selection's missing one.
    for (const auto &c : cases) {
        QString html = QString::fromUtf8(c.html);
        BrowserLog::MergeLog(html, QString::fromUtf8(c.log));
        EXPECT_EQ(html, QString::fromUtf8(c.merged)) << c.html;
    }
}

TEST(BrowserLogTest, TheFeedLogIsReadInItsDeclaredCode)
{
    CMultiLangageControl converter;
    QByteArray euc;
    // The EUC-JP bytes carry text after </html>, and the decoded result is expected to stop at
    // that closing tag.
    converter.ConvertToCharset("euc-jp", u"<meta charset=\"EUC-JP\"><p>日本</p></html>after", euc);
    EXPECT_EQ(BrowserLog::DecodeFeedLog(euc, euc), QStringLiteral("<meta charset=\"EUC-JP\"><p>日本</p></html>"));
    const QByteArray utf8 = QStringLiteral("<meta charset=\"utf-8\"><p>日本😀</p>").toUtf8();
    EXPECT_EQ(BrowserLog::DecodeFeedLog(utf8, utf8), QStringLiteral("<meta charset=\"utf-8\"><p>日本😀</p>"));
    QByteArray sjis;
    // These Shift_JIS bytes carry no meta declaration and are still expected to decode to the same
    // text.
    converter.ConvertToCharset("shift_jis", u"<p>日本</p>", sjis);
    EXPECT_EQ(BrowserLog::DecodeFeedLog(sjis, sjis), QStringLiteral("<p>日本</p>"));
}

TEST(BrowserLogTest, TheLogComesFromTheFixedFolderAndIsUsedOnce)
{
    CMainWnd station(true);
    StationCapture capture(station, std::make_unique<FakeClock>(), std::make_unique<FakeDesktop>());
    BrowserLog log(capture);
    ASSERT_TRUE(QDir().mkpath(BrowserLog::Folder()));
    const QString path = BrowserLog::Folder() + "/firefox.log";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><head><title>Log 😀</title></head><body>whole\npage</body></html>");
    file.close();

    // With captureKind 1 and wholePage set, the log is expected to replace the clip's html. The
    // log's LF comes back as CR LF, and the file is gone afterwards.
    capture.State().captureKind = 1;
    capture.State().wholePage = true;
    QString text;
    QString html = QStringLiteral("<html><body>clip</body></html>");
    log.CaptureFromBrowserLog(text, html);
    EXPECT_EQ(html, QStringLiteral("<html><head><title>Log 😀</title></head><body>whole\r\npage</body></html>"));
    EXPECT_FALSE(QFile::exists(path));

    // Kept where the debug setting says so; never a link.
    VopaSet::instance().writeInt("Debug", "DadidedDeleteFirefoxLog", 0);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html></html>");
    file.close();
    log.CaptureFromBrowserLog(text, html);
    EXPECT_TRUE(QFile::exists(path));
    // The setting and the kept file are removed, so that the path is free to become a link.
    VopaSet::instance().removeValue("Debug", "DadidedDeleteFirefoxLog");
    QFile::remove(path);
    QTemporaryDir elsewhere;
    QFile target(elsewhere.filePath("secret.html"));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("<html>secret</html>");
    target.close();
    // firefox.log now points at a file elsewhere. The capture must leave html as it was and must
    // not remove the link's target.
    ASSERT_TRUE(QFile::link(target.fileName(), path));
    html = QStringLiteral("<html><body>clip</body></html>");
    log.CaptureFromBrowserLog(text, html);
    EXPECT_EQ(html, QStringLiteral("<html><body>clip</body></html>"));
    EXPECT_TRUE(QFile::exists(target.fileName()));
    QFile::remove(path);
}
