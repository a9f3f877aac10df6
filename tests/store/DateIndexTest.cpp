/*
 * Tests DateEntry's text form, which holds the time, seconds, size and box/path separated by
 * commas, along with its title and extension split and its refusal of malformed text. It then
 * tests how DateIndex builds entries from files inside boxes, and how it finds, removes, moves and
 * refiles them by their write day. The fixture sets up three boxes, including a trash box, and
 * files with fixed write times. It counts each call of the change handler, which lets tests check
 * how many edits the index reported.
 */
#include "store/DateIndex.h"

#include "store/CFolderSet.h"
#include "tests/store/StoreTestSupport.h"

#include <QDir>

using namespace StoreTest;

TEST(DateEntryTest, TheTextFormReadsBackWhateverTheNamesHold)
{
    struct Case
    {
        const char *box, *path;
    };
    const Case cases[] = {
        {"箱", "a.txt"},
        {"箱", "会議,議事録,3月.txt"}, // commas in the name
        {"Box,1", "sub,dir/x.html"},
        {"箱", "README"},              // no dot at all
        {"箱", "v1.2/README"},         // a dot only in a folder
        {"a/b", "c/d.txt"},            // a "/" in the box's name
        {"a\\", "x.txt"},              // a backslash at its end
        {"", "x.txt"},                 // a box without a name
    };
    // Fields set to awkward values, negative seconds and the largest 32-bit size, must survive the
    // text form too.
    for (const Case &c : cases) {
        DateEntry entry;
        entry.time = "235959";
        entry.seconds = -12345;
        entry.size = 2147483647;
        entry.path = QString::fromUtf8(c.path);
        const QString text = entry.Text(QString::fromUtf8(c.box));
        QString box;
        // Parse returns the box name through its pointer argument; the name can be empty or
        // contain commas, slashes or a trailing backslash.
        const std::optional<DateEntry> back = DateEntry::Parse(text, &box);
        ASSERT_TRUE(back) << text.toStdString();
        EXPECT_EQ(*back, entry) << text.toStdString();
        EXPECT_EQ(box, QString::fromUtf8(c.box)) << text.toStdString();
    }
}

TEST(DateEntryTest, TitleAndExtensionComeFromTheFileNameAlone)
{
    struct Case
    {
        const char *path, *title, *ext;
    };
    // The title and extension come from the last path component only; a leading-dot name such as
    // ".profile" has no extension.
    const Case cases[] = {
        {"memo.txt", "memo", ".txt"},
        {"v1.2/README", "README", ""},
        {"a.b.html", "a.b", ".html"},
        {".profile", ".profile", ""},
        {"sub/会議,3月.mht", "会議,3月", ".mht"},
    };
    for (const Case &c : cases) {
        DateEntry entry;
        entry.path = QString::fromUtf8(c.path);
        EXPECT_EQ(entry.Title(), QString::fromUtf8(c.title)) << c.path;
        EXPECT_EQ(entry.Ext(), QString::fromUtf8(c.ext)) << c.path;
    }
}

TEST(DateEntryTest, TextThatIsNoEntryIsRefused)
{
    // Refused inputs: empty text, too few fields, a time that is not six digits, non-numeric
    // seconds, an empty size, and a path that is missing, empty after the slash, or ends in a
    // backslash.
    for (const char *text : {"", "120000,1,2", "12000,1,2,Box/a.txt", "1200000,1,2,Box/a.txt", "120000,x,2,Box/a.txt",
                             "120000,1,2,Box", "120000,1,2,Box/", "120000,1,,Box/a.txt", "120000,1,2,Box\\"}) {
        EXPECT_FALSE(DateEntry::Parse(QString::fromUtf8(text), nullptr)) << text;
    }
}

namespace {

// Boxes 標準 (current, folder "標準"), Work (folder "仕事"), and the trash
// box, with papers in them.
class DateIndexTest : public StoreFixture
{
protected:
    DateIndexTest()
    {
        addBox(boxes, "標準", path("標準"), 1000);
        addBox(boxes, "Work", path("仕事"), 1001);
        // The trash box gets type CTopic::Trash; moves into it yield no entry.
        addBox(boxes, "ゴミ箱", path("trash"), 2000, CTopic::Trash);
        boxes.SetCurSel(0);
        // "標準2" begins with the current box's folder name but lies outside it, which tests that
        // paths are compared by whole components.
        for (const char *folder : {"標準/sub,1", "標準2", "仕事"})
            QDir().mkpath(path(QString::fromUtf8(folder)));
        // memo.txt is 5 bytes and was last written at 10:20:30 on 2024-05-07; these give its day
        // key, time and size.
        makeFile(path("標準/memo.txt"), "2024-05-07T09:00:00", "2024-05-07T10:20:30", "12345");
        makeFile(path("標準/sub,1/会議,3月.txt"), "2024-05-07T09:00:00", "2024-05-08T23:59:59");
        makeFile(path("標準/README"), "2024-05-07T09:00:00", "2024-05-06T00:00:00");
        // Each reported change increments changes, so a test can count the edits the index made.
        index.SetChangeHandler([this] { ++changes; });
    }

    // Returns the text of each entry filed under the key, or an empty list when the day is absent.
    QStringList texts(const QString &key) const
    {
        QStringList out;
        const auto it = index.map().find(key);
        if (it != index.map().end()) {
            for (const DateEntry &entry : it->second)
                out.append(index.EntryText(entry));
        }
        return out;
    }

    CFolderSet boxes;
    DateIndex index{boxes};
    int changes = 0;
};

} // namespace

TEST_F(DateIndexTest, AnEntryHoldsTheWriteAndThePathBelowItsBox)
{
    const auto entry = index.MakeDateEntry(path("標準/memo.txt"), -1);
    ASSERT_TRUE(entry);
    // The day key and time come from the last write, not the creation time.
    EXPECT_EQ(entry->dayKey, "20240507");
    EXPECT_EQ(entry->time, "102030");
    EXPECT_EQ(entry->size, 5);
    EXPECT_EQ(entry->boxId, 1000);
    EXPECT_EQ(entry->path, "memo.txt");
    // seconds holds the write time converted to seconds and narrowed to qint32.
    EXPECT_EQ(entry->seconds, qint32(at("2024-05-07T10:20:30").value() / 10000000ULL - 11644473600ULL));
    EXPECT_EQ(index.EntryText(*entry), QStringLiteral("102030,%1,5,標準/memo.txt").arg(entry->seconds));
    // Outside the box folder, or missing: no entry.
    makeFile(path("標準2/x.txt"), "2024-05-07T09:00:00", "2024-05-07T09:00:00");
    // A file outside any box's folder, or a file that does not exist, gives no entry.
    EXPECT_FALSE(index.MakeDateEntry(path("標準2/x.txt"), -1));
    EXPECT_FALSE(index.MakeDateEntry(path("標準/gone.txt"), -1));
}

TEST_F(DateIndexTest, PapersAreFoundAndRemovedExactlyNotByPartOfTheirPath)
{
    // "memo.txt" is part of "old memo.txt" and of "sub/memo.txt".
    makeFile(path("標準/old memo.txt"), "2024-05-07T09:00:00", "2024-05-05T10:00:00");
    makeFile(path("標準/sub,1/memo.txt"), "2024-05-07T09:00:00", "2024-05-05T11:00:00");
    index.Add("20240505", *index.MakeDateEntry(path("標準/old memo.txt"), -1));
    index.Add("20240505", *index.MakeDateEntry(path("標準/sub,1/memo.txt"), -1));
    QString key;
    // Entries whose paths merely contain "memo.txt" must not be found for it.
    EXPECT_FALSE(index.FindDateKey(path("標準/memo.txt"), key));
    index.Add("20240507", *index.MakeDateEntry(path("標準/memo.txt"), -1));
    ASSERT_TRUE(index.FindDateKey(path("標準/memo.txt"), key));
    EXPECT_EQ(key, "20240507");
    ASSERT_TRUE(index.FindDateKey(path("標準/sub,1/memo.txt"), key));
    EXPECT_EQ(key, "20240505");

    index.RemoveDateEntry("20240505", path("標準/sub,1/memo.txt"));
    EXPECT_EQ(index.map().at("20240505").size(), 1u);
    EXPECT_EQ(index.map().at("20240505").front().path, "old memo.txt");
    // 4 changes: three Adds and one RemoveDateEntry.
    EXPECT_EQ(changes, 4);
}

TEST_F(DateIndexTest, ARenamedBoxKeepsItsEntriesAndShowsItsNewName)
{
    const QString paper = path("標準/sub,1/会議,3月.txt");
    index.Add("20240508", *index.MakeDateEntry(paper, -1));
    const QString before = texts("20240508").value(0);
    EXPECT_TRUE(before.endsWith(",標準/sub,1/会議,3月.txt")) << before.toStdString();
    // The text is built from the box's current name, so renaming the box changes the text without
    // refiling the entry.
    boxes.GetTopic(0)->SetName("日記");
    const QString after = texts("20240508").value(0);
    EXPECT_TRUE(after.endsWith(",日記/sub,1/会議,3月.txt")) << after.toStdString();
    // Both texts read back to the same paper: the new one by the box's
    // name, the old one by its folder's name.
    DateEntry filed = index.map().at("20240508").front();
    // The text holds no day, so the entry read back has an empty dayKey.
    filed.dayKey.clear(); // the text holds no day
    EXPECT_EQ(index.EntryFromText(after), filed);
    // The older text still resolves, through the folder name 標準 rather than the box name.
    EXPECT_EQ(index.EntryFromText(before), filed);
    EXPECT_EQ(index.PathOf(*index.EntryFromText(after)), paper);
    // A box name that matches neither a box nor a folder gives no entry.
    EXPECT_FALSE(index.EntryFromText("102030,1,5,NoSuchBox/memo.txt"));
    QString key;
    EXPECT_TRUE(index.FindDateKey(paper, key));
}

TEST_F(DateIndexTest, AMovedEntryNamesItsNewBoxAndATrashedOneIsNone)
{
    index.Add("20240507", *index.MakeDateEntry(path("標準/memo.txt"), -1));
    // The target folder is given with a trailing slash, and 1 selects the Work box; the entry
    // keeps its time and takes ID 1001.
    const auto moved = index.MoveDateEntry("20240507", path("標準/memo.txt"), path("仕事/"), 1);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->boxId, 1001);
    EXPECT_EQ(moved->path, "memo.txt");
    EXPECT_EQ(moved->time, "102030");
    EXPECT_EQ(index.EntryText(*moved).section(',', 3), "Work/memo.txt");
    // Moving into the trash box, or moving a paper never filed, returns nothing.
    EXPECT_FALSE(index.MoveDateEntry("20240507", path("標準/memo.txt"), path("trash"), 2));
    EXPECT_FALSE(index.MoveDateEntry("20240507", path("標準/README"), path("仕事"), 1)); // not filed

    // A paper not filed yet gets the entry it will have where it goes.
    const auto as = index.MakeDateEntryAs(path("標準/README"), path("仕事/README"), 1);
    ASSERT_TRUE(as);
    EXPECT_EQ(as->boxId, 1001);
    EXPECT_EQ(as->path, "README");
    EXPECT_EQ(as->dayKey, "20240506");
}

TEST_F(DateIndexTest, APaperWrittenOnAnotherDayMovesToThatDay)
{
    // Filed under the wrong day on purpose; refiling moves it to 20240507 and erases the now empty
    // 20240501 key.
    index.Add("20240501", *index.MakeDateEntry(path("標準/memo.txt"), -1));
    index.FileUnderWriteDay(path("標準/memo.txt"), QString(), true);
    EXPECT_EQ(index.map().count("20240501"), 0u);
    EXPECT_EQ(texts("20240507").size(), 1);
    // The same day with keepSameDay: left alone.
    const int before = changes;
    // Already under its write day with keepSameDay set, so no change is reported.
    index.FileUnderWriteDay(path("標準/memo.txt"), QString(), true);
    EXPECT_EQ(changes, before);
    // A new name: the old entry goes, the new one comes.
    ASSERT_TRUE(QFile::rename(path("標準/memo.txt"), path("標準/notes.txt")));
    // Passing the old path removes its entry while the new name is filed.
    index.FileUnderWriteDay(path("標準/notes.txt"), path("標準/memo.txt"), false);
    QString key;
    EXPECT_FALSE(index.FindDateKey(path("標準/memo.txt"), key));
    EXPECT_TRUE(index.FindDateKey(path("標準/notes.txt"), key));
}
