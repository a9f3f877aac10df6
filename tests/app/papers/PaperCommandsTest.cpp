// The paper commands: going from paper to paper, the trash, renaming with
// its honest refusal, opening files (refused with the true reason, copied
// into the box without replacing anything), pasting, write protection, the
// wait for a document to be free, and the page texts of a paper's saving.

#include "tests/app/PaperRoadFixture.h"

#include "app/papers/PaperCommands.h"
#include "app/papers/PaperRoad.h"
#include "app/papers/WaitUnlockThread.h"
#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "panes/CTitleChangeDlg.h"
#include "store/DateIndex.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include <sys/stat.h>

namespace {

class PaperCommandsTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        write(box + "/a.txt", "a\r\ntext a");
        write(box + "/b.txt", "b\r\ntext b");
        QDir(box).mkdir("m-sub");
        write(box + "/n.txt", "n\r\ntext n");
    }

    void SetUp() override
    {
        PaperRoadFixture::SetUp();
        frame->Commands().Run(ID_SORT_TITLE); // a, b, m-sub, n
    }

    PaperCommands &commands() { return frame->PaperActions(); }
    // The paper filed in the date index under the day of its last write.
    void fileUnderItsDay(const QString &path)
    {
        DateIndex &index = frame->Papers().GetDateIndex();
        const std::optional<DateEntry> entry = index.MakeDateEntry(path, -1);
        ASSERT_TRUE(entry);
        index.Add(DateIndex::DayKeyOfFile(path), *entry);
    }
    QString current() const { return frame->GetPaperPath(CFileSet::kCurrent); }
};

} // namespace

TEST_F(PaperCommandsTest, NextAndPreviousSkipSubBoxesAndStopAtTheEnds)
{
    ASSERT_TRUE(open("b.txt"));
    ASSERT_TRUE(frame->Commands().Run(ID_NEXT_PAPER));
    EXPECT_EQ(current(), box + "/n.txt");
    EXPECT_FALSE(frame->Commands().IsEnabled(ID_NEXT_PAPER));
    ASSERT_TRUE(frame->Commands().Run(ID_PREVIOUS_PAPER));
    EXPECT_EQ(current(), box + "/b.txt");
    ASSERT_TRUE(frame->Commands().Run(ID_PREVIOUS_PAPER));
    EXPECT_EQ(current(), box + "/a.txt");
    // Only the sub-box lies before: the rule offers the command (the index
    // is above 0) and it finds no paper to open.
    EXPECT_TRUE(frame->Commands().Run(ID_PREVIOUS_PAPER));
    EXPECT_EQ(current(), box + "/a.txt");
    // The paper before is the one left last.
    ASSERT_TRUE(frame->Commands().Run(ID_PAPER_BEFORE));
    EXPECT_EQ(current(), box + "/b.txt");
}

TEST_F(PaperCommandsTest, ThrowingAwayAsksAndTakesTheDateEntryWithThePaper)
{
    ASSERT_TRUE(open("a.txt"));
    ASSERT_NO_FATAL_FAILURE(fileUnderItsDay(box + "/a.txt"));
    DateIndex &index = frame->Papers().GetDateIndex();

    modal.NextAnswer(Prompt::Cancel);
    frame->Commands().Run(ID_TRASH_PAPER);
    EXPECT_EQ(modal.texts.last(), QStringLiteral("『a』をゴミ箱へ捨てますか？"));
    EXPECT_TRUE(QFile::exists(box + "/a.txt"));

    modal.NextAnswer(Prompt::Ok);
    frame->Commands().Run(ID_TRASH_PAPER);
    EXPECT_FALSE(QFile::exists(box + "/a.txt"));
    EXPECT_TRUE(QFile::exists(trash + "/a.txt"));
    QString key;
    EXPECT_FALSE(index.FindDateKey(box + "/a.txt", key));
}

TEST_F(PaperCommandsTest, AThrowThatFailsKeepsThePaperAndItsDateEntry)
{
    ASSERT_TRUE(open("a.txt"));
    ASSERT_NO_FATAL_FAILURE(fileUnderItsDay(box + "/a.txt"));
    DateIndex &index = frame->Papers().GetDateIndex();
    const auto before = index.map();
    // The trash box's folder has gone: the paper cannot move there.
    ASSERT_TRUE(QDir(trash).removeRecursively());

    modal.NextAnswer(Prompt::Ok);
    frame->Commands().Run(ID_TRASH_PAPER);
    EXPECT_EQ(modal.texts.last(), LoadString(61327));
    EXPECT_EQ(read(box + "/a.txt"), "a\r\ntext a");
    EXPECT_EQ(current(), box + "/a.txt");
    EXPECT_EQ(index.map(), before);
}

TEST_F(PaperCommandsTest, WithoutATrashBoxTheUserChoosesToMakeOne)
{
    frame->RemoveTopic(2);
    ASSERT_TRUE(open("b.txt"));
    modal.NextAnswer(Prompt::No);
    frame->Commands().Run(ID_TRASH_PAPER);
    EXPECT_EQ(modal.texts.last(), LoadString(IDS_TRASH_FAILED));
    EXPECT_TRUE(QFile::exists(box + "/b.txt"));
    EXPECT_EQ(frame->FindTrashTopic(), -1);
}

TEST_F(PaperCommandsTest, ARenameThatIsTooLongRenamesNothingAndSaysSo)
{
    ASSERT_TRUE(open("b.txt"));
    EXPECT_FALSE(commands().RenamePaper(QString(300, QChar('x'))));
    EXPECT_EQ(modal.texts.last(), LoadString(IDS_NAME_TOO_LONG));
    EXPECT_TRUE(QFile::exists(box + "/b.txt"));

    // Through the command: the naming dialog in its rename mode shows the
    // title; the name typed is made safe.
    QString shown, caption;
    modal.NextDialog([&](QDialog &dialog) {
        dialog.show();
        caption = dialog.windowTitle();
        auto *field = dialog.findChild<QLineEdit *>(QString::number(CTitleChangeDlg::IDC_NAME));
        shown = field->selectedText();
        field->setText(QStringLiteral("new:name"));
        emit field->textEdited(field->text());
        dialog.accept();
        return dialog.result();
    });
    frame->Commands().Run(ID_RENAME);
    EXPECT_EQ(modal.dialogs.last(), QStringLiteral("CTitleChangeDlg"));
    EXPECT_EQ(caption, QStringLiteral("名前を変更"));
    EXPECT_EQ(shown, QStringLiteral("b"));
    EXPECT_FALSE(QFile::exists(box + "/b.txt"));
    EXPECT_EQ(read(box + QString::fromUtf8("/new：name.txt")), "b\r\ntext b");
    // A cancelled dialog renames nothing.
    frame->Commands().Run(ID_RENAME);
    EXPECT_TRUE(QFile::exists(box + QString::fromUtf8("/new：name.txt")));
}

TEST_F(PaperCommandsTest, OpeningRefusesWithTheTrueReason)
{
    EXPECT_FALSE(commands().OpenChosenFile(data.filePath("nowhere.txt"), false));
    EXPECT_EQ(modal.texts.last(), LoadString(IDS_FILE_NOT_FOUND));

    const QString locked = data.filePath("locked.txt");
    write(locked, "x");
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner));
    EXPECT_FALSE(commands().OpenChosenFile(locked, false));
    EXPECT_EQ(modal.texts.last(), LoadString(IDS_FILE_NOT_WRITABLE));
    EXPECT_NE(modal.texts.last(), LoadString(IDS_FILE_NOT_FOUND));

    const QString outside = other + "/far.txt";
    write(outside, "far");
    ASSERT_TRUE(commands().OpenChosenFile(outside, false));
    EXPECT_EQ(current(), outside);
    EXPECT_EQ(frame->GetRecentPath(ID_RECENT_FIRST), outside);
}

TEST_F(PaperCommandsTest, OpeningIntoTheBoxCopiesWithoutReplacingAndFilesTheCopy)
{
    const QString outside = data.filePath("b.txt");
    write(outside, "another b");
    ASSERT_TRUE(commands().OpenChosenFile(outside, true));
    EXPECT_EQ(read(box + "/b.txt"), "b\r\ntext b");
    EXPECT_EQ(read(outside), "another b");
    const QString copy = current();
    EXPECT_NE(copy, box + "/b.txt");
    EXPECT_TRUE(copy.startsWith(box + "/b"));
    EXPECT_EQ(read(copy), "another b");
    QString key;
    EXPECT_TRUE(frame->Papers().GetDateIndex().FindDateKey(copy, key));
}

TEST_F(PaperCommandsTest, PastingCopiesOrMovesAsTheClipboardSays)
{
    const QString source = other + "/pasted.txt";
    write(source, "pasted");
    auto *copied = new QMimeData;
    copied->setUrls({QUrl::fromLocalFile(source)});
    QGuiApplication::clipboard()->setMimeData(copied);
    ASSERT_TRUE(frame->Commands().IsEnabled(ID_PASTE_FILES));
    ASSERT_TRUE(commands().PasteFiles());
    EXPECT_TRUE(QFile::exists(source));
    EXPECT_EQ(read(box + "/pasted.txt"), "pasted");

    const QString cutSource = other + "/cut.txt";
    write(cutSource, "cut");
    auto *cut = new QMimeData;
    cut->setUrls({QUrl::fromLocalFile(cutSource)});
    cut->setData("x-special/gnome-copied-files", "cut\n" + QUrl::fromLocalFile(cutSource).toEncoded());
    QGuiApplication::clipboard()->setMimeData(cut);
    ASSERT_TRUE(commands().PasteFiles());
    EXPECT_FALSE(QFile::exists(cutSource));
    EXPECT_EQ(read(box + "/cut.txt"), "cut");
    EXPECT_FALSE(frame->Commands().IsEnabled(ID_PASTE_FILES)); // the clipboard was emptied
}

TEST_F(PaperCommandsTest, WriteProtectionFollowsTheCommandAndShowsInTheCaption)
{
    __WriteProfileInt("Option", "TitleBar", 1);
    ASSERT_TRUE(open("n.txt"));
    frame->Commands().Run(ID_WRITE_PROTECT);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(box + "/n.txt").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    EXPECT_TRUE(frame->windowTitle().endsWith(LoadString(IDS_WRITE_PROTECTED_MARK)));
    frame->Commands().Run(ID_WRITE_PROTECT);
    EXPECT_FALSE(frame->windowTitle().endsWith(LoadString(IDS_WRITE_PROTECTED_MARK)));
}

TEST_F(PaperCommandsTest, TheUnlockWaitGoesByItsOwnClock)
{
    // A document that stays held: the wait ends once more than five seconds
    // passed on the clock it is given, whatever the wall clock does.
    qint64 clock = 0;
    int tries = 0;
    const bool freed = WaitUnlockThread::WaitForUnlock([&] { return ++tries > 100; }, [&] { return clock; },
                                                       [&](int ms) { clock += ms; }, [] { return false; });
    EXPECT_FALSE(freed);
    EXPECT_EQ(tries, 11); // at 0, 500, ..., 5000 ms
    clock = 0;
    tries = 0;
    EXPECT_TRUE(WaitUnlockThread::WaitForUnlock([&] { return ++tries == 3; }, [&] { return clock; },
                                                [&](int ms) { clock += ms; }, [] { return false; }));

    // An office lock file beside a document holds it.
    const QString document = data.filePath("report.docx");
    write(document, "PK");
    EXPECT_TRUE(WaitUnlockThread::IsFree(document));
    write(data.filePath(".~lock.report.docx#"), "someone");
    EXPECT_FALSE(WaitUnlockThread::IsFree(document));

    commands().OnShellOpen(true);
    EXPECT_EQ(modal.texts.last(), LoadString(IDS_UNLOCK_TIMEOUT));
    EXPECT_FALSE(commands().OpenWithShell(QString(), QString()));
    EXPECT_EQ(modal.texts.last(), LoadString(IDS_NO_SHELL_PATH));
}

TEST_F(PaperCommandsTest, CompanionLinksAreRewrittenInOneStepOrNotAtAll)
{
    const QString page = box + "/page.html";
    const QByteArray original = "<img src=\"old.files/a.png\"><a href=\"old.files/b.png\">";
    write(page, original);
    QString out;
    ASSERT_TRUE(frame->Papers().RewriteFilesFolderLinks(page, "old", "new", out, TRUE));
    EXPECT_EQ(read(page), "<img src=\"new.files/a.png\"><a href=\"new.files/b.png\">");
    // A write-protected page is left whole and the failure told.
    write(page, original);
    ASSERT_TRUE(QFile::setPermissions(page, QFile::ReadOwner));
    EXPECT_FALSE(frame->Papers().RewriteFilesFolderLinks(page, "old", "new", out, TRUE));
    EXPECT_EQ(read(page), original);
    EXPECT_EQ(modal.texts.last(), LoadString(IDS_WRITE_FAILED));
}

// The page is read as opening reads it: a UTF-8 page keeps its signature,
// a UTF-16BE one is read through its byte-order mark (it was once read as
// Latin-1 up to its first zero byte and written back as the two bytes of
// the mark), and a page holding a zero byte is data, left as it is.
TEST_F(PaperCommandsTest, CompanionLinksAreRewrittenInThePagesOwnBytes)
{
    const QString page = box + "/page.html";
    const QString links = u"<img src=\"old.files/a.png\">日本語"_qs;
    const auto utf16be = [](const QString &text) {
        QByteArray bytes("\xfe\xff");
        for (const QChar c : text) {
            bytes += char(c.unicode() >> 8);
            bytes += char(c.unicode() & 0xff);
        }
        return bytes;
    };
    const QString rewritten = QString(links).replace("old.files", "new.files");
    const struct {
        const char *what;
        QByteArray bytes;
        QByteArray written;
        bool text;
    } cases[] = {
        {"UTF-8 with its signature", "\xef\xbb\xbf" + links.toUtf8(), "\xef\xbb\xbf" + rewritten.toUtf8(), true},
        {"UTF-16BE with its mark", utf16be(links), utf16be(rewritten), true},
        {"data", QByteArray("<img src=\"old.files/a.png\">\0rest", 32), QByteArray("<img src=\"old.files/a.png\">\0rest", 32),
         false},
    };
    for (const auto &c : cases) {
        write(page, c.bytes);
        QString out;
        EXPECT_EQ(frame->Papers().RewriteFilesFolderLinks(page, "old", "new", out, TRUE), c.text) << c.what;
        EXPECT_EQ(read(page).toHex(' ').toStdString(), c.written.toHex(' ').toStdString()) << c.what;
    }
}

TEST_F(PaperCommandsTest, TextBecomesHtmlBodyTextEntitiesFirst)
{
    const std::pair<const char *, const char *> rows[] = {
        {"a<b & \"c\"", "a&lt;b &amp; &quot;c&quot;"},
        {"&amp;", "&amp;amp;"},
        {"one\r\ntwo", "one<BR>\r\ntwo"},
        {"lone\nLF", "lone\nLF"},
        {"｢mark｣", "<FONT style=\"BACKGROUND-COLOR: #ffff00\">mark</FONT>"},
        {"", ""},
    };
    for (const auto &[in, out] : rows) {
        QString text = QString::fromUtf8(in);
        PaperRoad::EscapeTextToHtml(text);
        EXPECT_EQ(text, QString::fromUtf8(out)) << in;
    }
}

TEST_F(PaperCommandsTest, TheTextForSavingLeavesTheTitleLineOut)
{
    ASSERT_TRUE(open("a.txt"));
    QString out = "unchanged";
    frame->Papers().GetTextForSave(out, ".html", TRUE);
    EXPECT_EQ(out, "text a");
    editor()->SetText("title only");
    out = "kept";
    frame->Papers().GetTextForSave(out, ".html", TRUE);
    EXPECT_EQ(out, "kept"); // one line: nothing to take
    // a.txt began with its own name: its heading is a line of the file.
    editor()->SetText("t\r\n｢x｣");
    frame->Papers().GetTextForSave(out, ".txt", TRUE);
    EXPECT_EQ(out, "t\r\n[[x]]");
    // A paper whose file does not begin so keeps no heading line.
    write(box + "/plain.txt", "text only");
    settle(300);
    ASSERT_TRUE(open("plain.txt"));
    editor()->SetText("t\r\n｢x｣");
    frame->Papers().GetTextForSave(out, ".txt", TRUE);
    EXPECT_EQ(out, "[[x]]");
}

TEST_F(PaperCommandsTest, ADropOpensTheFirstPathAndFilesItUnderItsDay)
{
    const QString far = other + "/far.txt";
    write(far, "far");
    commands().OnDropFiles({far, box + "/a.txt"});
    EXPECT_EQ(current(), far);
    QString key;
    EXPECT_TRUE(frame->Papers().GetDateIndex().FindDateKey(far, key));
    EXPECT_EQ(key, DateIndex::DayKeyOfFile(far));
}

TEST_F(PaperCommandsTest, AFileOpenedIntoTheBoxThatTheFilterHidesLeavesTheOpenPaperAsItWas)
{
    ASSERT_TRUE(open("b.txt"));
    ASSERT_TRUE(frame->SetPaperLabel(CFileSet::kCurrent, 1));
    ASSERT_TRUE(open("a.txt"));
    frame->Commands().Run(ID_LABEL_FILTER_FIRST + 2); // label 1: b.txt, and a.txt while open
    typeAtEnd("!");
    const QString outside = data.filePath("far.txt");
    write(outside, "far");
    // The copy is unlabelled: the filter hides it, and says so.
    EXPECT_FALSE(commands().OpenChosenFile(outside, true));
    EXPECT_EQ(modal.texts.last(), LoadString(IDS_HIDDEN_BY_LABEL_FILTER));
    EXPECT_EQ(current().toStdString(), (box + "/a.txt").toStdString());
    typeAtEnd("?");
    expireSaveTimer();
    settle(400);
    // a.txt began with its own name, and keeps that line.
    EXPECT_EQ(read(box + "/a.txt").toStdString(), "a\r\ntext a!?");
    EXPECT_EQ(QDir(box).entryList(QDir::Files, QDir::Name).join(" ").toStdString(), "a.txt b.txt far.txt n.txt");
}
