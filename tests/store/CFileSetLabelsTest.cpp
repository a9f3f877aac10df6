/*
 * Tests how CFileSet stores a paper's label in two places: a file attribute stream (kLabel) and a
 * fallback integer in the VopaSet section "LabelForOldWin", keyed by the file's creation time
 * through FileTimeKey. Each test starts from a fixture that creates box/paper.txt with known times
 * and attaches a FakeHost, which records every label write. ReadLabel prefers the attribute over
 * the fallback, and WriteLabel fills both stores without changing the last write time.
 * GetPaperLabel, SetPaperLabel, SetLabelByPath and ClearLabels work on the list built by Reload.
 * The label definitions and their count come from the settings.
 */
#include "store/CFileSet.h"

#include "common/FileTime.h"
#include "platform/FileAttributes.h"
#include "platform/VopaSet.h"
#include "tests/store/StoreTestSupport.h"

#include <QDir>

using namespace StoreTest;

// Every test gets a fresh box directory holding paper.txt, whose creation time matches created, so
// fallbackKey() names that file's fallback entry.
class CFileSetLabelsTest : public StoreFixture
{
protected:
    CFileSetLabelsTest()
    {
        QDir().mkpath(path("box"));
        makeFile(file, "2024-01-01T09:00:00", "2024-02-01T09:00:00");
        // The host is attached before any write, so host.labelsWritten and host.papersLabelled
        // capture every notification.
        files.SetStoreHost(&host);
    }

    QString fallbackKey() const { return CFileSet::FileTimeKey(created); }
    // Returns -999 when the entry is missing, so "no fallback" can be told apart from a stored 0.
    int fallback() const { return VopaSet::instance().getInt("LabelForOldWin", fallbackKey(), -999); }
    // std::nullopt means there is no attribute at all, while an empty QByteArray means the
    // attribute exists with no content.
    std::optional<QByteArray> stream() const { return FileAttributes::read(file, FileAttributes::kLabel); }

    const QString file = path("box/paper.txt");
    const FILETIME created = localAt("2024-01-01T09:00:00");
    FakeHost host;
    CFileSet files;
};

TEST_F(CFileSetLabelsTest, ReadLabelTakesTheAttributeBeforeTheFallback)
{
    struct Case
    {
        const char *what;
        std::optional<QByteArray> stream;
        int fallback; // -1: none
        bool withCreation;
        int label;
    };
    // The cases trace the reading rules. "12abc" reads its leading digits as 12, and "x1" has no
    // leading digit so it reads 0. "7" is returned even though only six labels exist, because
    // ReadLabel does not limit the value. An empty attribute gives 0 and still hides fallback 5. A
    // negative fallback reads 0. A null creation time skips the fallback completely.
    const Case cases[] = {
        {"digit", QByteArray("3"), 5, true, 3},
        {"empty attribute", QByteArray(), 5, true, 0},
        {"digits and more", QByteArray("12abc"), -1, true, 12},
        {"no digits", QByteArray("x1"), -1, true, 0},
        {"above the labels in use", QByteArray("7"), -1, true, 7},
        {"no attribute: fallback", std::nullopt, 2, true, 2},
        {"no attribute, no fallback", std::nullopt, -1, true, 0},
        {"negative fallback", std::nullopt, -4, true, 0},
        {"no creation time given", std::nullopt, 2, false, 0},
    };
    for (const Case &c : cases) {
        // Both stores are cleared on each pass so that no case inherits state from the case before
        // it.
        FileAttributes::remove(file, FileAttributes::kLabel);
        VopaSet::instance().removeValue("LabelForOldWin", fallbackKey());
        if (c.stream) {
            ASSERT_TRUE(FileAttributes::write(file, FileAttributes::kLabel, *c.stream));
        }
        if (c.fallback != -1)
            VopaSet::instance().writeInt("LabelForOldWin", fallbackKey(), c.fallback);
        EXPECT_EQ(files.ReadLabel(file, c.withCreation ? &created : nullptr), c.label) << c.what;
    }
    const FILETIME early{0x100, 0}; // no fallback for a creation time without a high word
    VopaSet::instance().writeInt("LabelForOldWin", CFileSet::FileTimeKey(early), 4);
    // The last case left no attribute behind, so this 0 comes from the high-word rule and not from
    // an attribute.
    EXPECT_EQ(files.ReadLabel(file, &early), 0);
}

TEST_F(CFileSetLabelsTest, WriteLabelFillsBothStoresAndKeepsTheLastWriteTime)
{
    // Taken before the write, so the test can prove that labelling does not count as a
    // modification of the file.
    const FILETIME written = FileAttributes::lastWriteTime(file);
    ASSERT_TRUE(files.WriteLabel(file, 3));
    EXPECT_EQ(stream(), QByteArray("3"));
    EXPECT_EQ(fallback(), 3);
    EXPECT_EQ(FileAttributes::lastWriteTime(file), written);
    EXPECT_EQ(host.labelsWritten, QStringList{file});

    // Label 0 leaves an empty attribute, not none, and drops the fallback.
    ASSERT_TRUE(files.WriteLabel(file, 0));
    EXPECT_EQ(stream(), QByteArray());
    // -999 shows that writing 0 removes the fallback entry rather than storing 0.
    EXPECT_EQ(fallback(), -999);
    EXPECT_EQ(FileAttributes::lastWriteTime(file), written);
    EXPECT_EQ(files.ReadLabel(file, &created), 0);
}

TEST_F(CFileSetLabelsTest, LabelsOutsideTheLabelsInUseBecomeZero)
{
    ASSERT_EQ(files.GetLabelCount(), 6);
    struct Case
    {
        int written;
        QByteArray stored;
        int fallback;
    };
    // With labels 0 to 5 in use, 6 and 9 are stored as "0" with a fallback of 0. A write of -1
    // behaves like label 0: it leaves an empty attribute and removes the fallback.
    const Case cases[] = {
        {5, "5", 5}, {6, "0", 0}, {9, "0", 0}, {-1, "", -999},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(files.WriteLabel(file, c.written));
        EXPECT_EQ(stream(), c.stored) << c.written;
        EXPECT_EQ(fallback(), c.fallback) << c.written;
    }

    // A label stored by someone else is read as it is but shown only when in use.
    files.Reload(path("box"));
    // Reload() with no argument reads box again. A stored 8 is still read, but GetPaperLabel shows
    // 0 for any label outside 0 to 5.
    for (const auto &[stored, shown] : {std::pair{"5", 5}, std::pair{"6", 0}, std::pair{"8", 0}}) {
        FileAttributes::write(file, FileAttributes::kLabel, stored);
        files.Reload();
        EXPECT_EQ(files.GetPaperLabel(0), shown) << stored;
    }
    // Only one paper is listed, so index -1 and index 3 are both out of range and give 0.
    EXPECT_EQ(files.GetPaperLabel(-1), 0);
    EXPECT_EQ(files.GetPaperLabel(3), 0);
}

TEST_F(CFileSetLabelsTest, WithoutAttributesTheFallbackCarriesTheLabel)
{
    // With streams turned off, the fallback alone keeps the label, both for WriteLabel and for
    // SetPaperLabel across Reload.
    files.UseLabelStreams(false);
    ASSERT_TRUE(files.WriteLabel(file, 2));
    EXPECT_FALSE(stream().has_value());
    EXPECT_EQ(files.ReadLabel(file, &created), 2);
    files.Reload(path("box"));
    EXPECT_EQ(files.GetPaperLabel(0), 2);

    ASSERT_TRUE(files.SetPaperLabel(0, 4));
    files.Reload();
    EXPECT_EQ(files.GetPaperLabel(0), 4);

    ASSERT_TRUE(files.WriteLabel(file, 0));
    EXPECT_EQ(fallback(), -999);
    EXPECT_EQ(files.ReadLabel(file, &created), 0);
}

TEST_F(CFileSetLabelsTest, AMissingFileCannotBeLabelled)
{
    QString error;
    EXPECT_FALSE(files.WriteLabel(path("box/gone.txt"), 2, 0, &error));
    EXPECT_EQ(QStringList{error}, QStringList{QStringLiteral("このファイルには重要度が設定できません。")});
    // A failed write notifies the host of nothing and creates no fallback entry.
    EXPECT_TRUE(host.labelsWritten.isEmpty());
    EXPECT_TRUE(VopaSet::instance().keys("LabelForOldWin").isEmpty());
}

TEST_F(CFileSetLabelsTest, SettingLabelsUpdatesTheListedPaper)
{
    const QString other = path("box/other.txt");
    makeFile(other, "2024-01-02T09:00:00", "2024-02-01T09:00:00");
    // Under sort mode 2, paper.txt is listed second, after other.txt, so the index-based calls
    // below target index 1.
    files.SetSortMode(2);
    files.Reload(path("box"));
    ASSERT_EQ(files.GetPaperFileName(1), "paper.txt");

    ASSERT_TRUE(files.SetPaperLabel(1, 3));
    // The listed entry is updated in memory at once, with no Reload needed.
    EXPECT_EQ(files.GetFileData(1)->label, 3);
    EXPECT_EQ(host.papersLabelled, QStringList{file});
    // Out-of-range indexes fail instead of writing anything.
    EXPECT_FALSE(files.SetPaperLabel(7, 3));
    EXPECT_FALSE(files.SetPaperLabel(-1, 3));

    ASSERT_TRUE(files.SetLabelByPath(other, 2));
    EXPECT_EQ(files.GetPaperLabel(0), 2);

    // other.txt reads 0 with no creation time given, so the fallback is skipped and the 0 comes
    // from its cleared attribute.
    files.ClearLabels({file, other});
    EXPECT_EQ(stream(), QByteArray());
    EXPECT_EQ(files.ReadLabel(other, nullptr), 0);
}

TEST_F(CFileSetLabelsTest, LabelDefinitionsComeFromTheSettings)
{
    EXPECT_EQ(files.GetLabelName(0), QStringLiteral("標準"));
    EXPECT_EQ(files.GetLabelName(5), QStringLiteral("Check It!"));
    EXPECT_EQ(files.GetLabelName(6), QStringLiteral("未定義"));
    EXPECT_EQ(files.GetLabelData(2).Color, RGB(255, 128, 0));
    EXPECT_EQ(files.GetLabelData(2).Bold, 1);
    EXPECT_EQ(files.GetLabelData(2).mark, 3);

    VopaSet &s = VopaSet::instance();
    s.writeString("Label\\7", "Name", "後で読む");
    s.writeInt("Label\\7", "Color", int(RGB(1, 2, 3)));
    s.writeInt("Label\\7", "Bold", 1);
    s.writeInt("Label\\7", "Action", 4);
    s.writeString("Label\\2", "Name", "");
    files.LoadLabelDefs();
    // Defining index 7 raises the count to 8 and leaves 6 as a gap, which gets the placeholder
    // name unless the second argument is TRUE.
    EXPECT_EQ(files.GetLabelCount(), 8);
    EXPECT_EQ(files.GetLabelName(7), QStringLiteral("後で読む"));
    EXPECT_EQ(files.GetLabelName(6), QStringLiteral("未定義"));
    EXPECT_EQ(files.GetLabelName(6, TRUE), QString());
    EXPECT_EQ(files.GetLabelName(2), QStringLiteral("最重要")); // an empty name keeps the default
    const LABELDATA &seven = files.GetLabelData(7);
    EXPECT_EQ(seven.Color, RGB(1, 2, 3));
    EXPECT_EQ(seven.Bold, 1);
    EXPECT_EQ(seven.Action, 4);
    // flag is not set in the settings, so it stays 0.
    EXPECT_EQ(seven.flag, 0);

    // With eight labels in use, 7 is kept.
    ASSERT_TRUE(files.WriteLabel(file, 7));
    EXPECT_EQ(stream(), QByteArray("7"));
}

TEST_F(CFileSetLabelsTest, FallbackNamesAreTheCreationTimeInBase32)
{
    // Both words of the FILETIME feed the key, so each fallback entry is tied to one exact
    // creation time. A different key would miss the entries already stored.
    EXPECT_EQ(CFileSet::FileTimeKey(FILETIME{0x20, 0x21}), "112");
    EXPECT_EQ(CFileSet::FileTimeKey(FILETIME{0x0f, 0x01da9bbf}), "tl6tv0");
}
