// Naming and saving from the heading: the keystroke timer's save of new and
// existing papers, renames, collisions, and the pending save flushed before
// the paper is left.

#include "tests/app/PaperRoadFixture.h"
#include "app/boxes/BoxSwitch.h"
#include "app/papers/PaperRoad.h"

#include "common/CommandIds.h"
#include "common/FileTime.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "panes/StatusBar.h"
#include "panes/StatusBarDummyParent.h"
#include "platform/FileAttributes.h"

#include <QFileInfo>

#include <algorithm>

namespace {

class PaperNamingTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        write(box + "/memo.txt", "hello\r\nworld");
        write(box + "/other.txt", "other");
    }

    QStringList boxFiles() const { return QDir(box).entryList(QDir::Files, QDir::Name); }
};

} // namespace

TEST_F(PaperNamingTest, ANewPaperIsSavedUnderItsHeading300msAfterTheLastKeystroke)
{
    frame->NewPaper(TRUE, TRUE);
    typeAtEnd("Shopping list\r\nmilk\r\n");
    QTest::qWait(100);
    typeAtEnd("eggs");
    EXPECT_FALSE(QFileInfo::exists(box + "/Shopping list.txt")); // not yet: the timer restarted
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(box + "/Shopping list.txt"); }, 2000));
    // The heading is the name; the file holds the text below it.
    EXPECT_EQ(read(box + "/Shopping list.txt"), "milk\r\neggs");
    // The folder is read again and the new file becomes the open paper.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetPaperPath(CFileSet::kCurrent) == box + "/Shopping list.txt"; },
                                2000));
    // Further typing writes it in place, in the same file.
    typeAtEnd("!");
    expireSaveTimer();
    EXPECT_EQ(read(box + "/Shopping list.txt"), "milk\r\neggs!");
    EXPECT_EQ(boxFiles(), (QStringList{"Shopping list.txt", "memo.txt", "other.txt"}));
    // The new paper is the newest recent paper.
    frame->LoadRecent();
    EXPECT_EQ(frame->RecentName(0), "Shopping list.txt");
}

// The new paper's first save reads the box once, for the file it made; the
// watch takes the file's writes for the program's own. What another
// program wrote just before is in that one reading.
TEST_F(PaperNamingTest, ANewPapersFirstSaveReadsTheBoxOnce)
{
    frame->NewPaper(TRUE, TRUE);
    settle(300);
    typeAtEnd("Idea\r\ntext");
    write(box + "/capture.txt", "another program's");
    const int before = frame->Boxes().RescanCount();
    expireSaveTimer();
    // Shown at once, and selected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetPaperPath(CFileSet::kCurrent) == box + "/Idea.txt"; }, 1000));
    EXPECT_NE(frame->FindPaper(box + "/capture.txt"), -1);
    // Past the save's quiet time and the rename's, with room for a busy
    // machine.
    settle(1500);
    EXPECT_EQ(frame->Boxes().RescanCount(), before + 1);
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), box + "/Idea.txt");
    EXPECT_EQ(read(box + "/Idea.txt"), "text");
}

TEST_F(PaperNamingTest, AChangedHeadingRenamesThePaperWithItsLabelAndRecords)
{
    ASSERT_TRUE(frame->SetLabelByPath(box + "/memo.txt", 2));
    ASSERT_TRUE(open("memo.txt"));
    EXPECT_EQ(editor()->GetWindowText(), "memo\r\nhello\r\nworld");
    retypeHeading("notes");
    expireSaveTimer();
    EXPECT_FALSE(QFileInfo::exists(box + "/memo.txt"));
    EXPECT_EQ(read(box + "/notes.txt"), "hello\r\nworld");
    const FILETIME created = FileTime::toLocal(FileAttributes::creationTime(box + "/notes.txt"));
    EXPECT_EQ(frame->ReadLabel(box + "/notes.txt", &created), 2);
    frame->LoadRecent();
    EXPECT_EQ(frame->RecentName(0), "notes.txt");
    QString day;
    ASSERT_TRUE(frame->Papers().GetDateIndex().FindDateKey(box + "/notes.txt", day));
    EXPECT_EQ(day, QFileInfo(box + "/notes.txt").lastModified().toString("yyyyMMdd"));
    EXPECT_FALSE(frame->Papers().GetDateIndex().FindDateKey(box + "/memo.txt", day));

    // The list is read again and keeps the paper under its new name.
    settle(400);
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), box + "/notes.txt");
    EXPECT_EQ(frame->FindPaper("memo.txt"), -1);
}

TEST_F(PaperNamingTest, HeadingsBecomeSafeNamesThatNeverTakeAnotherFilesPlace)
{
    write(box + "/x.bak", "a backup the list does not show");
    write(box + "/Report.html", "<html>taken</html>");
    settle(300);
    struct Case
    {
        QString heading;
        QString file;
    } cases[] = {
        {"other", "other (2).txt"},          // another paper's name
        {"CON", "CON_.txt"},                 // a reserved device name
        {"Version 1.5", "Version 1.5.txt"},  // ".5" is no extension
        {"page.html", "page.html"},          // a known extension is the paper's
        {"a/b:c", "a／b：c.txt"},             // characters a name cannot hold
        {"x.bak", "x (2).bak"},              // a file the list does not show
        {"report.html", "report (2).html"},  // another paper's name in another case
        {".profile", "．profile.txt"},       // no hidden file
        {"", "(無題_24年05月01日_153012).txt"}, // the untitled name, by the clock
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.heading.toStdString());
        frame->NewPaper(TRUE, TRUE);
        typeAtEnd(c.heading + "\r\nbody");
        expireSaveTimer();
        EXPECT_EQ(read(box + '/' + c.file), "body");
        settle();
    }
    EXPECT_EQ(read(box + "/other.txt"), "other");
    EXPECT_EQ(read(box + "/x.bak"), "a backup the list does not show");
    EXPECT_EQ(read(box + "/Report.html"), "<html>taken</html>");
    EXPECT_TRUE(modal.texts.isEmpty());
}

TEST_F(PaperNamingTest, WhenEveryNumberedNameIsTakenNothingIsOverwritten)
{
    write(box + "/Taken.txt", "first");
    for (int n = 2; n <= 99; ++n)
        write(box + QStringLiteral("/Taken (%1).txt").arg(n), QByteArray::number(n));

    // A new paper stays unsaved, with its text.
    frame->NewPaper(TRUE, TRUE);
    typeAtEnd("Taken\r\nnew text");
    expireSaveTimer();
    EXPECT_EQ(modal.texts, QStringList{LoadString(61209)});
    EXPECT_TRUE(frame->IsNewPaper());
    EXPECT_EQ(editor()->GetWindowText(), "Taken\r\nnew text");
    EXPECT_EQ(read(box + "/Taken.txt"), "first");
    EXPECT_EQ(read(box + "/Taken (99).txt"), "99");

    // Left, its text is kept in a backup, and the user is told where.
    ASSERT_TRUE(open("memo.txt"));
    EXPECT_EQ(modal.texts.size(), 2);
    EXPECT_TRUE(modal.texts.last().startsWith(LoadString(IDS_UNSAVED_PAPER_KEPT).left(10)));

    // An existing paper keeps its name; what was typed is kept in it.
    retypeHeading("Taken");
    typeAtEnd("!");
    expireSaveTimer();
    EXPECT_EQ(modal.texts.size(), 3);
    EXPECT_EQ(read(box + "/memo.txt"), "hello\r\nworld!");
    EXPECT_EQ(read(box + "/Taken.txt"), "first");
    for (int n = 2; n <= 99; ++n)
        ASSERT_EQ(read(box + QStringLiteral("/Taken (%1).txt").arg(n)), QByteArray::number(n));
}

TEST_F(PaperNamingTest, ThePendingSaveIsWrittenBeforeThePaperIsLeft)
{
    const std::pair<const char *, std::function<void()>> leaving[] = {
        {"another paper opens", [&] { open("other.txt"); }},
        {"the box changes", [&] { frame->SelectBox(1, 0, 1, 1, 1); }},
        {"a new paper starts", [&] { frame->NewPaper(TRUE, TRUE); }},
        {"the window closes", [&] { frame->close(); }},
    };
    int round = 0;
    for (const auto &[what, leave] : leaving) {
        SCOPED_TRACE(what);
        frame->SelectBox(0, 0, 1, 1, 1);
        ASSERT_TRUE(open("memo.txt"));
        const QByteArray typed = "+" + QByteArray::number(++round);
        typeAtEnd(QString::fromLatin1(typed));
        ASSERT_TRUE(frame->IsTimerRunning(FrameHost::kAutoSaveTimer));
        leave();
        EXPECT_FALSE(frame->IsTimerRunning(FrameHost::kAutoSaveTimer));
        EXPECT_TRUE(read(box + "/memo.txt").endsWith(typed)) << read(box + "/memo.txt").constData();
        settle();
    }
}

TEST_F(PaperNamingTest, ANewPaperNamedByTheFlushIsNotSelectedOverThePaperOpenedNext)
{
    frame->NewPaper(TRUE, TRUE);
    typeAtEnd("Draft\r\ntext");
    ASSERT_TRUE(open("other.txt"));
    EXPECT_EQ(read(box + "/Draft.txt"), "text");
    settle(400);
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), box + "/other.txt");
}

TEST_F(PaperNamingTest, PapersThatCannotBeEditedAreNeverWritten)
{
    // A file that is no text shows a warning in a disabled editor.
    write(box + "/data.txt", QByteArray("A\0BCD", 5));
    settle(300);
    ASSERT_TRUE(open("data.txt"));
    EXPECT_FALSE(editor()->isEnabled());
    EXPECT_TRUE(editor()->GetWindowText().contains("このファイルは純粋なテキストファイルではありません。"));
    frame->SetTimer(FrameHost::kAutoSaveTimer, 300); // as a keystroke of the paper before would have
    frame->OnTimer(FrameHost::kAutoSaveTimer);
    EXPECT_EQ(read(box + "/data.txt"), QByteArray("A\0BCD", 5));

    // A write-protected paper arms no save and a left-over one writes nothing.
    ASSERT_TRUE(open("memo.txt"));
    ASSERT_TRUE(frame->SetReadOnly(TRUE));
    typeAtEnd("!");
    frame->SetTimer(FrameHost::kAutoSaveTimer, 300);
    frame->OnTimer(FrameHost::kAutoSaveTimer);
    EXPECT_EQ(read(box + "/memo.txt"), "hello\r\nworld");
    frame->SetReadOnly(FALSE);
}

TEST_F(PaperNamingTest, AShiftJisPaperStaysShiftJisWithItsLineEnds)
{
    QByteArray sjis;
    ASSERT_TRUE(frame->ConvertToCharset("shift-jis", QStringLiteral("日本語の紙です。\nふたつめの行"), sjis));
    write(box + "/和文.txt", sjis);
    settle(300);
    ASSERT_TRUE(open("和文.txt"));
    EXPECT_EQ(frame->Papers().Loader().m_strOpenCharset, "shift-jis");
    EXPECT_EQ(editor()->GetWindowText(), QStringLiteral("和文\r\n日本語の紙です。\r\nふたつめの行"));
    typeAtEnd(QStringLiteral("、追記"));
    expireSaveTimer();
    QByteArray expected;
    ASSERT_TRUE(frame->ConvertToCharset("shift-jis", QStringLiteral("日本語の紙です。\nふたつめの行、追記"), expected));
    EXPECT_EQ(read(box + "/和文.txt"), expected);

    // Renamed from its heading, it keeps its code too.
    retypeHeading(QStringLiteral("和文の紙"));
    expireSaveTimer();
    EXPECT_EQ(read(box + QStringLiteral("/和文の紙.txt")), expected);
}

TEST_F(PaperNamingTest, TitleLineRulesAndTheIncTitleOption)
{
    // A paper whose first line is its own name shows it once.
    write(box + "/plan.txt", "plan\r\nsteps");
    settle(300);
    ASSERT_TRUE(open("plan.txt"));
    EXPECT_EQ(editor()->GetWindowText(), "plan\r\nsteps");

    __WriteProfileInt("Option", "IncTitle", 1);
    frame.reset();
    frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->Create());
    frame->SelectBox(0, 0, 1, 1, 1);
    ASSERT_TRUE(open("memo.txt"));
    typeAtEnd("!");
    expireSaveTimer();
    // With IncTitle the heading is part of the file.
    EXPECT_EQ(read(box + "/memo.txt"), "memo\r\nhello\r\nworld!");
}

// A file that begins with its own name (written so by another program, or
// by this one with the heading kept in files) shows that line once as its
// heading, and keeps it in the file when typed into: the line is the file's,
// the user never took it out. A file that does not begin so keeps none.
TEST_F(PaperNamingTest, AFileThatBeginsWithItsOwnNameKeepsThatLineWhenTypedInto)
{
    const QByteArray sjis = QByteArrayLiteral("\x93\xfa\x8bL\r\n\x93\xfa\x96{\x8c\xea\x82\xcc\x96{\x95\xb6\x82\xaa\x91\xb1\x82\xab\x82\xdc\x82\xb7\x81" "B\r\n"); // 日記 / 日本語の本文が続きます。
    write(box + "/plan.txt", "plan\r\nsteps");
    write(box + u"/日記.txt"_qs, sjis);
    write(box + "/note.txt", "plan\r\nsteps");
    settle(300);

    ASSERT_TRUE(open("plan.txt"));
    typeAtEnd("!");
    expireSaveTimer();
    EXPECT_EQ(read(box + "/plan.txt"), "plan\r\nsteps!");
    // Renamed from its heading, the new heading is the file's first line.
    retypeHeading("plans");
    expireSaveTimer();
    EXPECT_EQ(read(box + "/plans.txt"), "plans\r\nsteps!");

    ASSERT_TRUE(open(u"日記.txt"_qs));
    EXPECT_EQ(editor()->GetWindowText(), u"日記\r\n日本語の本文が続きます。\r\n"_qs);
    typeAtEnd("x");
    expireSaveTimer();
    EXPECT_EQ(read(box + u"/日記.txt"_qs), sjis + "x");

    // Its heading is no line of the file: the file keeps none.
    ASSERT_TRUE(open("note.txt"));
    typeAtEnd("?");
    expireSaveTimer();
    EXPECT_EQ(read(box + "/note.txt"), "plan\r\nsteps?");
}

TEST_F(PaperNamingTest, ATextPaperBecomesAnHtmlPage)
{
    ASSERT_TRUE(open("memo.txt"));
    editor()->SetText("memo\r\na<b> & ｢mark｣");
    HTMLCONVERTOPTIONS options;
    QString heading = "memo.html";
    ASSERT_EQ(frame->RenameFromHeading(heading, FALSE, &options), 1);
    EXPECT_EQ(heading, "memo");
    const QString page = QString::fromUtf8(read(box + "/memo.html"));
    EXPECT_TRUE(page.startsWith("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\""));
    EXPECT_TRUE(page.contains("<META http-equiv=Content-Type content=text/html;charset=utf-8>\r\n<TITLE>memo</TITLE>\r\n"
                              "<STYLE media=screen type=text/css><!--body  { line-height: 150% }--></STYLE>\r\n"));
    EXPECT_TRUE(page.contains("<P><STRONG>memo</STRONG><BR></P>\r\n"
                              "a&lt;b&gt; &amp; <FONT style=\"BACKGROUND-COLOR: #ffff00\">mark</FONT>\r\n</BODY>"));
    EXPECT_FALSE(QFileInfo::exists(box + "/memo.txt"));
}

TEST_F(PaperNamingTest, AForeignChangeWhileANewPaperIsTypedKeepsItsText)
{
    // A paper that happens to bear the new paper's stand-in name.
    write(box + "/New_File.txt", "someone else's");
    settle(300);
    frame->NewPaper(TRUE, TRUE);
    typeAtEnd("Idea\r\ntext");
    const int before = frame->Boxes().RescanCount();
    write(box + "/capture.txt", "a capture arrives"); // another program writes into the box
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->Boxes().RescanCount() > before; }, 2000));
    settle(400);
    EXPECT_EQ(read(box + "/Idea.txt"), "text");
    EXPECT_EQ(read(box + "/New_File.txt"), "someone else's");
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), box + "/Idea.txt");
    EXPECT_EQ(editor()->GetWindowText(), "Idea\r\ntext");
}

TEST_F(PaperNamingTest, OneBackupPerOpeningOfThePaperAsItWasOnDisk)
{
    const QDir backups(frame->GetBackupFolder());
    const auto backupNames = [&] { return backups.entryList({"*.bak"}, QDir::Files, QDir::Name); };
    for (const QString &old : backupNames())
        QFile::remove(backups.filePath(old));

    ASSERT_TRUE(open("memo.txt"));
    typeAtEnd("1");
    expireSaveTimer();
    typeAtEnd("2");
    expireSaveTimer();
    ASSERT_EQ(backupNames(), QStringList{"2024-05-01-15-30-12 - memo.bak"});
    EXPECT_EQ(read(backups.filePath(backupNames().first())), "hello\r\nworld");

    // Opened again, the paper gets a backup of what it is now.
    now = now.addSecs(60);
    ASSERT_TRUE(open("other.txt"));
    ASSERT_TRUE(open("memo.txt"));
    typeAtEnd("3");
    expireSaveTimer();
    ASSERT_EQ(backupNames().size(), 2);
    EXPECT_EQ(read(backups.filePath("2024-05-01-15-31-12 - memo.bak")), "hello\r\nworld12");
}

TEST_F(PaperNamingTest, TheCaptionNamesTheBoxOrThePaper)
{
    ASSERT_TRUE(open("memo.txt"));
    EXPECT_EQ(frame->windowTitle(), "Box - Vopadesk");

    __WriteProfileInt("Option", "TitleBar", 1);
    frame->Settings().m_bDisplayCharset = 1;
    frame->UpdateTitleBar(0);
    EXPECT_EQ(frame->windowTitle(), "memo.txt - Vopadesk [Box] [UTF-8]");
    ASSERT_TRUE(frame->SetPaperLabel(CFileSet::kCurrent, 2));
    ASSERT_TRUE(frame->SetReadOnly(TRUE));
    frame->UpdateTitleBar(0);
    EXPECT_EQ(frame->windowTitle().toStdString(), "memo.txt - Vopadesk [Box] [UTF-8] （書き込み禁止） <<最重要>>");
    frame->SetReadOnly(FALSE);
    frame->NewPaper(TRUE, TRUE);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("(新しい紙) - Vopadesk [Box] [UTF-8]"));
}

TEST_F(PaperNamingTest, AHeadingTooLongForAFileNameIsToldOncePerPaperAndItsTextStays)
{
    const QString tooLong = QString(300, u'x');
    const QStringList told = {LoadString(IDS_PATH_TOO_LONG)};
    frame->NewPaper(TRUE, TRUE);
    typeAtEnd(tooLong + "\r\nbody");
    expireSaveTimer();
    EXPECT_EQ(modal.texts, told);
    // Every further pause tries again, without a word.
    for (const char *more : {"!", "?"}) {
        typeAtEnd(more);
        expireSaveTimer();
    }
    EXPECT_EQ(modal.texts, told);
    EXPECT_EQ(editor()->GetWindowText(), tooLong + "\r\nbody!?");
    EXPECT_EQ(boxFiles(), (QStringList{"memo.txt", "other.txt"}));
    // A shorter heading names the paper.
    retypeHeading("short");
    expireSaveTimer();
    EXPECT_EQ(read(box + "/short.txt"), "body!?");

    // Another paper is told again.
    frame->NewPaper(TRUE, TRUE);
    typeAtEnd(tooLong + "\r\nmore");
    expireSaveTimer();
    EXPECT_EQ(modal.texts, told + told);
}

TEST_F(PaperNamingTest, ANewPaperThatCannotBeNamedIsKeptInABackupBeforeItIsLeft)
{
    const QString tooLong = QString(301, u'x');
    const QDir backups(frame->GetBackupFolder());
    const std::pair<const char *, std::function<void()>> leaving[] = {
        {"another paper opens", [&] { ASSERT_TRUE(open("other.txt")); }},
        {"a new paper starts", [&] { frame->NewPaper(TRUE, TRUE); }},
        {"the box changes", [&] { frame->SelectBox(1, 0, 1, 1, 1); }},
        {"the window closes", [&] { frame->close(); }},
    };
    int round = 0;
    for (const auto &[what, leave] : leaving) {
        SCOPED_TRACE(what);
        frame->SelectBox(0, 0, 1, 1, 1);
        QDir(backups).removeRecursively();
        modal.texts.clear();
        frame->NewPaper(TRUE, TRUE);
        typeAtEnd(tooLong + "\r\nbody");
        expireSaveTimer();
        EXPECT_EQ(modal.texts, QStringList{LoadString(IDS_PATH_TOO_LONG)});
        // The text stays in the window and typing goes on into it.
        const QByteArray more = " " + QByteArray::number(++round);
        typeAtEnd(QString::fromLatin1(more));
        EXPECT_EQ(editor()->GetWindowText(), tooLong + "\r\nbody" + more);
        leave();
        // One backup, written again at each pause, holds all of it, the
        // heading that no name can hold included.
        const QStringList names = backups.entryList({"*.bak"}, QDir::Files);
        ASSERT_EQ(names.size(), 1);
        EXPECT_EQ(read(backups.filePath(names.first())), tooLong.toUtf8() + "\r\nbody" + more);
        EXPECT_TRUE(names.first().contains(" - xxxxxxxxxx")) << names.first().toStdString();
        ASSERT_EQ(modal.texts.size(), 2);
        EXPECT_TRUE(modal.texts.last().contains(names.first())) << modal.texts.last().toStdString();
        EXPECT_TRUE(modal.texts.last().startsWith(LoadString(IDS_UNSAVED_PAPER_KEPT).left(10)));
        EXPECT_EQ(boxFiles(), (QStringList{"memo.txt", "other.txt"}));
    }
}

TEST_F(PaperNamingTest, TypingIntoAWriteProtectedPaperSaysWhyNothingChanges)
{
    frame->Commands().Run(ID_STATUS_BAR);
    ASSERT_TRUE(open("memo.txt"));
    frame->Commands().Run(ID_WRITE_PROTECT);
    ASSERT_TRUE(frame->IsReadOnly());
    StatusBar *bar = frame->StatusParent()->Bar();
    ASSERT_NE(bar->PartText(0), LoadString(IDS_WRITE_PROTECTED));
    editor()->setFocus();
    editor()->SetSel(-1, -1, FALSE);
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_Backspace, Qt::Key_Delete}) {
        bar->SetPartText(0, QString(), FALSE);
        QTest::keyClick(editor(), key);
        EXPECT_EQ(bar->PartText(0), LoadString(IDS_WRITE_PROTECTED)) << key;
    }
    EXPECT_EQ(editor()->GetWindowText(), "memo\r\nhello\r\nworld");
    EXPECT_FALSE(frame->IsTimerRunning(FrameHost::kAutoSaveTimer));
    frame->Commands().Run(ID_WRITE_PROTECT);
}

TEST_F(PaperNamingTest, TypingTheCodeOfAPaperCannotHoldIsKeptAndToldOnce)
{
    const QByteArray latin1 = "Voil\xe0\r\nla cr\xe8me br\xfbl\xe9" "e est pr\xeate, tr\xe8s bien. D\xe9j\xe0 vu, "
                              "na\xefve caf\xe9 \xe0 la fran\xe7" "aise, d\xe9j\xe0!!";
    write(box + "/latin.txt", latin1);
    frame->Boxes().ReloadPapers(QString());
    frame->Settings().m_bNoBaseCharsetQuestion = 1;
    const QDir backups(frame->GetBackupFolder());
    QDir(backups).removeRecursively();
    ASSERT_TRUE(open("latin.txt"));
    ASSERT_EQ(frame->Papers().Loader().m_strOpenCharset, "iso-8859-1");
    modal.texts.clear();

    // Each pause tries again; the file keeps its text and the user hears of
    // it once, while the typing stays in the window.
    for (const QString &typed : {QStringLiteral(" 日本"), QStringLiteral("語"), QStringLiteral("。")}) {
        typeAtEnd(typed);
        expireSaveTimer();
    }
    EXPECT_EQ(read(box + "/latin.txt"), latin1);
    ASSERT_EQ(modal.texts.size(), 1);
    EXPECT_TRUE(modal.texts.first().startsWith(LoadString(IDS_CONVERSION_FAILED) + "\n"));
    EXPECT_TRUE(editor()->GetWindowText().endsWith(QStringLiteral(" 日本語。")));

    // Leaving it says where all of it was kept.
    ASSERT_TRUE(open("other.txt"));
    const QStringList names = backups.entryList({"*.bak"}, QDir::Files);
    const auto typing = std::find_if(names.begin(), names.end(), [&](const QString &name) {
        return read(backups.filePath(name)).endsWith(QStringLiteral(" 日本語。").toUtf8());
    });
    ASSERT_NE(typing, names.end());
    // The refusal said where the typing was kept meanwhile.
    EXPECT_EQ(modal.texts.first(),
              LoadString(IDS_CONVERSION_FAILED) + "\n" + LoadString(IDS_UNSAVED_PAPER_KEPT).arg(backups.filePath(*typing)));
    ASSERT_EQ(modal.texts.size(), 2);
    EXPECT_TRUE(modal.texts.last().contains(*typing)) << modal.texts.last().toStdString();
    EXPECT_EQ(read(box + "/latin.txt"), latin1);
}
