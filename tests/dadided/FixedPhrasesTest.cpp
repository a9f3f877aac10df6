/*
 * Tests the phrase file's grammar through PhraseFile's pure functions, then drives FixedPhrases
 * inside a faked station. The pure tests split text into lines, build menu items for a fixed
 * moment and format date lines. The fixture points the "Option"/"Teikei" setting at a temporary
 * folder and builds a FakedStation. Its menu runner records the shown texts and returns a chosen
 * id. After the menu it advances the fake clock by kPasteDelayMs, so the scheduled paste runs
 * before the checks read the clipboard and the faked desktop's keys.
 */
#include "dadided/CMainWnd.h"
#include "dadided/FixedPhrases.h"
#include "dadided/PhraseFile.h"
#include "dadided/StationCapture.h"
#include "platform/VopaSet.h"
#include "tests/dadided/BoxListFixture.h"
#include "tests/dadided/CaptureTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenu>

namespace {

// A fixed moment makes date lines the same on every run, and 9:05:07 shows the zero padding of
// each field.
const QDateTime kNow(QDate(2024, 5, 1), QTime(9, 5, 7)); // a Wednesday

// Flattens items to "id label", with a separator as "-", so a whole menu compares as one list.
QStringList labels(const QList<PhraseFile::MenuItem> &items)
{
    QStringList out;
    for (const PhraseFile::MenuItem &item : items)
        out.append(item.kind == PhraseFile::MenuItem::Separator ? QStringLiteral("-")
                                                               : QStringLiteral("%1 %2").arg(item.id).arg(item.label));
    return out;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Sets the modification time a minute back, so of two copies written a moment apart the other one
// is newer.
void makeOlder(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
}

} // namespace

TEST(PhraseFileTest, TheGrammarOfThePhraseFile)
{
    // The five lines leave out the leading 定型文 line. From the expected menu, each line's id is 100
    // plus its index. The empty line becomes a separator, and the "//" line shows nothing yet
    // still uses an id. The commands follow: edit as 1100 and cancel as 1.
    const QString text = QStringLiteral("定型文\r\nこんにちは\r\n\r\nTimeFormat::%Y/%m/%d(%w)\r\n// memo\r\nX\\nY\r\n");
    const QStringList lines = PhraseFile::SplitLines(text);
    EXPECT_EQ(lines.size(), 5);
    EXPECT_EQ(labels(PhraseFile::MenuItems(lines, kNow)),
              (QStringList{"100 &1. こんにちは", "-", "102 &2. 2024/05/01(水)", "104 &4. X..Y", "-",
                           "1100 定型文の編集(&E)", "1 キャンセル"}));
    // In the file, "\n" is written as two characters. Pasted it becomes CR LF, while the menu
    // label shows it as "..".
    EXPECT_EQ(PhraseFile::PasteText(lines[4], kNow), QStringLiteral("X\r\nY"));

    // Lines end only at CR LF; a last line without one counts.
    EXPECT_TRUE(PhraseFile::SplitLines(QStringLiteral("a\nb\n")).isEmpty());
    EXPECT_EQ(PhraseFile::SplitLines(QStringLiteral("a\r\nlast")), (QStringList{"a", "last"}));
    // 310 lines are more than kMaxLines, so the split stops at that many.
    QString many;
    for (int i = 0; i < 310; ++i)
        many += QStringLiteral("line%1\r\n").arg(i);
    EXPECT_EQ(PhraseFile::SplitLines(many).size(), PhraseFile::kMaxLines);
}

TEST(PhraseFileTest, NotesNumbersAndLongLabels)
{
    QStringList lines;
    for (int i = 1; i <= 12; ++i)
        lines.append(QStringLiteral("p%1").arg(i));
    lines[0] = QStringLiteral("Phrase\tnote");
    lines[1] = QStringLiteral("\tstarts with a tab");
    lines[2] = QString(81, QLatin1Char('x'));
    // The 81-character line is cut to 76 characters plus "...". The tenth item's shortcut marks
    // its second digit, as "1&0".
    const QStringList shown = labels(PhraseFile::MenuItems(lines, kNow));
    EXPECT_EQ(shown[0], QStringLiteral("100 &1. Phrase\tnote"));
    EXPECT_EQ(shown[2], QStringLiteral("102 &3. ") + QString(76, QLatin1Char('x')) + QStringLiteral("..."));
    EXPECT_EQ(shown[9], QStringLiteral("109 1&0. p10"));
    // Pasting cuts off a note after a tab, but a tab at the very start is kept as text.
    EXPECT_EQ(PhraseFile::PasteText(lines[0], kNow), QStringLiteral("Phrase"));
    EXPECT_EQ(PhraseFile::PasteText(lines[1], kNow), QStringLiteral("\tstarts with a tab"));

    // Exactly thirty lines: no separator before the commands.
    QStringList thirty;
    for (int i = 0; i < 30; ++i)
        thirty.append(QStringLiteral("q"));
    const QList<PhraseFile::MenuItem> items = PhraseFile::MenuItems(thirty, kNow);
    // Index 30 is the first item after the phrase ids 100 to 129.
    EXPECT_EQ(items[30].id, PhraseFile::kEditId);
}

TEST(PhraseFileTest, DateLines)
{
    const struct {
        const char *line;
        const char *text;
    } cases[] = {
        {"TimeFormat::%Y/%m/%d(%w)", "2024/05/01(水)"},
        {"timeformat::%W %H:%M:%S", "水曜日 09:05:07"},
        {"TimeFormat::%%Y", "%Y"},
        {"TimeFormat::%Q%Y", "2024"},
        {"TimeFormat::%g%y年", "令和06年"},
        {"TimeFormat::%a %b %j %p %I", "Wed May 122 AM 09"},
        {"TimeFormat::%c%x%0%１|", "|"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PhraseFile::FormatDateLine(QString::fromUtf8(c.line), kNow), QString::fromUtf8(c.text)) << c.line;
}

namespace {

class FixedPhrasesTest : public BoxListFixture
{
protected:
    void SetUp() override
    {
        BoxListFixture::SetUp();
        writeBoxes({{"標準", 1000}});
        VopaSet &settings = VopaSet::instance();
        // The temporary folder holds the backup copy. The other phrase settings and the recent
        // list are cleared, so each test starts from only what it writes.
        settings.writeString("Option", "Teikei", reference.path());
        settings.removeValue("Option", "TeikeiFile");
        settings.removeSection("SelFile");
        settings.removeSection("Recent");
        // The raw pointers stay valid only while faked lives, and TearDown resets it before it
        // removes the setting and tears the box fixture down.
        faked = std::make_unique<FakedStation<>>();
        capture = faked->capture;
        clock = faked->clock;
        desktop = faked->desktop;
    }
    void TearDown() override
    {
        faked.reset();
        VopaSet::instance().removeValue("Option", "Teikei");
        BoxListFixture::TearDown();
    }

    // Runs the phrase menu, choosing the item of id; the texts it showed.
    QStringList choose(int id, bool freeText = false)
    {
        QStringList shown;
        // The runner copies the texts of the menu it is given, then returns id as the choice. It
        // holds shown by reference, so it must run before choose returns.
        phrases().SetMenuRunner([&shown, id](QMenu &menu, const QPoint &) {
            for (QAction *action : menu.actions())
                shown.append(action->isSeparator() ? QStringLiteral("-") : action->text());
            return id;
        });
        if (freeText)
            phrases().OnFreeText();
        else
            phrases().OnCallTeikei();
        // The choice pastes after kPasteDelayMs on the fake clock. Advancing the clock here runs
        // that paste before the caller checks anything.
        clock->Advance(FixedPhrases::kPasteDelayMs);
        return shown;
    }

    FixedPhrases &phrases() { return capture->Phrases(); }

    QTemporaryDir reference;
    std::unique_ptr<FakedStation<>> faked;
    StationCapture *capture = nullptr;
    FakeClock *clock = nullptr;
    FakeDesktop *desktop = nullptr;
    // Records the dialogs and messages shown while the fixture lives. The edit test reads its
    // dialog names, and the free-text test reads its last message.
    Prompt::Script script;
};

} // namespace

TEST_F(FixedPhrasesTest, AChosenPhraseIsPastedIntoTheSource)
{
    writeFile(reference.filePath("定型文.txt"), QStringLiteral("定型文\r\nお世話になっております。\r\nX\\nY\r\n").toUtf8());
    // Id 101 is the second phrase. The clipboard gets "\n" rather than the CR LF that PasteText
    // returns, and the paste goes out as ctrl+v.
    const QStringList shown = choose(101);
    EXPECT_EQ(shown, (QStringList{"&1. お世話になっております。", "&2. X..Y", "-", "定型文の編集(&E)", "キャンセル"}));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("X\nY"));
    EXPECT_EQ(desktop->keys, QStringList{"ctrl+v"});

    // Cancelled: nothing pasted.
    choose(1);
    EXPECT_EQ(desktop->keys.size(), 1);
}

TEST_F(FixedPhrasesTest, TheNewerCopyOfThePhraseFileWins)
{
    const QString working = folderOf("標準") + "/定型文.txt";
    const QString backed = reference.filePath("定型文.txt");
    writeFile(backed, "old\r\n");
    writeFile(working, "new\r\n");
    makeOlder(backed);
    // Id 0 picks no item, so only the shown texts and the copy onto the backup are checked.
    const QStringList shown = choose(0);
    EXPECT_EQ(shown.first(), QStringLiteral("&1. new"));
    QFile file(backed);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("new\r\n"));
}

TEST_F(FixedPhrasesTest, EditingAskWhichCopyWhenTheBackupIsNewerAndCancelChangesNothing)
{
    const QString working = folderOf("標準") + "/定型文.txt";
    const QString backed = reference.filePath("定型文.txt");
    writeFile(working, "working\r\n");
    writeFile(backed, "backup\r\n");
    // Making the working copy older makes the backup the newer one. Editing then asks which copy
    // to use, and after the refusal neither the working file nor TeikeiRead is written.
    makeOlder(working);
    choose(PhraseFile::kEditId); // the dialog is rejected by the script
    EXPECT_EQ(script.dialogs, QStringList{"CSelTeikeiDlg"});
    QFile file(working);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("working\r\n"));
    EXPECT_EQ(VopaSet::instance().getString("Option", "TeikeiRead", "unset"), QStringLiteral("unset"));
}

TEST_F(FixedPhrasesTest, FreeTextOffersRecentPapersAndRegisteredFiles)
{
    VopaSet &settings = VopaSet::instance();
    const QString box = folderOf("標準");
    writeFile(box + "/memo.txt", QByteArray::fromHex("82a082a282a4")); // あいう in Shift_JIS
    writeFile(box + "/page.html", "<p>x</p>");
    // page.html is first in the recent list, yet it is not offered. Only memo.txt shows, with its
    // box name, and the empty slots show the no-file text.
    settings.writeString("Recent", "0", "page.html");
    settings.writeString("Recent", "0P", box);
    settings.writeString("Recent", "1", "memo.txt");
    settings.writeString("Recent", "1P", box);
    writeFile(reference.filePath("registered.txt"), QStringLiteral("登録した文\r\n").toUtf8());
    // Registered files are stored by slot in "SelFile". Slot 2 shows as 登録3, so the menu counts
    // from one.
    settings.writeString("SelFile", "2", reference.filePath("registered.txt"));

    // Id 1 chooses 最新1, memo.txt, and its bytes reach the clipboard decoded as text.
    const QStringList shown = choose(1, true);
    EXPECT_EQ(shown.mid(0, 5), (QStringList{"最新1: memo.txt \t[標準]", "最新2: 該当のファイルがありません",
                                            "最新3: 該当のファイルがありません", "最新4: 該当のファイルがありません",
                                            "最新5: 該当のファイルがありません"}));
    EXPECT_EQ(shown.mid(5), (QStringList{"-", "登録1: 未登録", "登録2: 未登録", "登録3: registered.txt",
                                         "登録4: 未登録", "登録5: 未登録", "-", "任意テキストの設定", "キャンセル"}));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("あいう"));

    // Id 8 is 登録3, so the registered slots take ids 6 to 10. The file's CR LF arrives as "\n".
    choose(8, true);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("登録した文\n"));

    // A registered file that went: the message, nothing typed.
    settings.writeString("SelFile", "0", reference.filePath("gone.txt"));
    // Id 6 is 登録1, slot 0, which now names a file that does not exist. The key count stays at the
    // two pastes made above.
    choose(6, true);
    EXPECT_EQ(script.texts.last(), QStringLiteral("本文のないファイルが選択されました"));
    EXPECT_EQ(desktop->keys.size(), 2);
}
