// A box carried from Windows on a stick, as Windows wrote it: papers with
// their Windows creation times, "Arrange.ini" keyed by those times, a label
// stream, the hidden order files and the hidden and system files Windows
// puts in folders. Opened here on NTFS (ntfs-3g keeps Windows' creation
// times and attributes) and on exFAT (exfat-fuse keeps neither, nor any
// extended attribute), the box is as it was but for what the user changes.

#include "store/CFileSet.h"

#include "common/FileTime.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/FileAttributes.h"
#include "platform/VopaSet.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/TestMount.h"
#include "tests/support/WindowsFolders.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <functional>
#include <optional>


using namespace StoreTest;
using TestFiles::attributeNames;

namespace {

using WindowsFolders::Stick;

QString u(const char16_t *text) { return QString::fromUtf16(text); }

QByteArray arrangeBytes(const QList<FILETIME> &createdUtc)
{
    QByteArray bytes(8 + 8 * createdUtc.size(), '\0');
    qToLittleEndian<qint32>(170, bytes.data());
    qToLittleEndian<qint32>(qint32(createdUtc.size()), bytes.data() + 4);
    for (int i = 0; i < createdUtc.size(); ++i) {
        const quint64 key = CFileSet::OrderKey(FileTime::toLocal(createdUtc[i]));
        qToLittleEndian<quint32>(quint32(key), bytes.data() + 8 + 8 * i);
        qToLittleEndian<quint32>(quint32(key >> 32), bytes.data() + 12 + 8 * i);
    }
    return bytes;
}

// Windows' own data of a file as ntfs-3g shows it.
void setWindowsCreation(const QString &path, FILETIME utc)
{
    TestFiles::setNumberAttribute(path, FileAttributes::kWindowsCreationTime, utc.value(), 8);
}

void setWindowsAttributes(const QString &path, quint32 attributes)
{
    TestFiles::setNumberAttribute(path, FileAttributes::kWindowsAttributes, attributes, 4);
}

std::optional<quint64> windowsCreation(const QString &path)
{
    return TestFiles::numberAttribute(path, FileAttributes::kWindowsCreationTime);
}

std::optional<quint64> windowsAttributes(const QString &path)
{
    return TestFiles::numberAttribute(path, FileAttributes::kWindowsAttributes);
}

// One paper or file of the box: its name, Windows' creation and last-write
// times (local) and attributes.
struct WindowsFile
{
    QString name;
    const char *created;
    const char *written;
    quint32 attributes = FileAttributes::kArchive;
    bool folder = false;
};

class WindowsBoxFixture : public StoreFixture
{
protected:
    void SetUp() override
    {
        QString why;
        stick = WindowsFolders::mount(kind(), &why);
        if (!stick)
            GTEST_SKIP() << "no " << WindowsFolders::nameOf(kind()) << " stick: " << why.toStdString();
        box = stick->path() + "/" + u(u"標準");
        ASSERT_TRUE(QDir().mkpath(box));
        files.SetStoreHost(&host);
    }

    virtual Stick kind() const = 0;
    bool ntfs() const { return kind() == Stick::Ntfs; }
    QString paper(const QString &name) const { return box + "/" + name; }

    // Makes the files as Windows left them; Windows' own data where the
    // stick keeps it.
    void makeAsWindows(const QList<WindowsFile> &made)
    {
        for (const WindowsFile &file : made) {
            const QString path = paper(file.name);
            if (file.folder)
                ASSERT_TRUE(QDir().mkpath(path));
            else
                writeFile(path, "Windows' text of " + file.name.toUtf8() + "\r\n");
            ASSERT_TRUE(FileAttributes::setLastWriteTime(path, at(file.written)));
            if (ntfs()) {
                setWindowsCreation(path, at(file.created));
                setWindowsAttributes(path, file.attributes | (file.folder ? 0x10 : 0));
            }
        }
    }

    // The order file Windows wrote for papers of made, in that order.
    QByteArray writeArrangeAsWindows(const QList<WindowsFile> &order)
    {
        QList<FILETIME> created;
        for (const WindowsFile &file : order)
            created << at(file.created);
        const QByteArray bytes = arrangeBytes(created);
        writeFile(paper("Arrange.ini"), bytes);
        if (ntfs())
            setWindowsAttributes(paper("Arrange.ini"), FileAttributes::kHidden | FileAttributes::kArchive);
        return bytes;
    }

    QStringList listed()
    {
        QStringList out;
        for (int i = 0; i < files.GetPaperCount(); ++i)
            out << files.GetPaperFileName(i);
        return out;
    }

    FakeHost host;
    CFileSet files;
    std::unique_ptr<TestMount> stick;
    QString box;
};

class WindowsBoxTest : public WindowsBoxFixture, public ::testing::WithParamInterface<Stick>
{
protected:
    Stick kind() const override { return GetParam(); }
};

// Windows' marks, which exFAT through its FUSE driver does not show.
class NtfsBoxTest : public WindowsBoxFixture
{
protected:
    Stick kind() const override { return Stick::Ntfs; }
};

// Made 000 to 003 in that order, written later in another order, and put
// by hand into an order of their own.
const WindowsFile kDiary{u(u"日記.txt"), "2014-03-01T09:00:00", "2024-11-02T21:10:00"};
const WindowsFile kMemo{u(u"メモ.txt"), "2015-07-14T12:30:00", "2025-01-05T08:00:00"};
const WindowsFile kDraft{u(u"草稿.txt"), "2016-01-20T18:45:00", "2016-02-11T10:00:00"};
const WindowsFile kList{u(u"買い物.txt"), "2019-09-09T07:07:07", "2023-06-30T23:59:00"};

} // namespace

TEST_P(WindowsBoxTest, OpeningTheBoxLeavesItsOrderFileAsWindowsWroteIt)
{
    makeAsWindows({kDiary, kMemo, kDraft, kList});
    const QByteArray arrange = writeArrangeAsWindows({kMemo, kDraft, kDiary, kList});
    ASSERT_EQ(files.Reload(box), 1);

    EXPECT_EQ(readFile(paper("Arrange.ini")), arrange);
    EXPECT_EQ(host.folderChanged, 0);
    if (ntfs()) {
        // The order, the creation dates and the creation order are Windows'.
        EXPECT_EQ(listed(), (QStringList{kMemo.name, kDraft.name, kDiary.name, kList.name}));
        for (const WindowsFile &file : {kDiary, kMemo, kDraft, kList}) {
            const int index = files.FindPaper(file.name);
            ASSERT_GE(index, 0);
            EXPECT_EQ(files.GetCreationTime(index)->value(), localAt(file.created).value()) << file.name.toStdString();
        }
    } else {
        // No creation time is read here: every paper is one the file does
        // not know, newest first, and the file waits for Windows.
        EXPECT_EQ(listed(), (QStringList{kMemo.name, kDiary.name, kList.name, kDraft.name}));
    }
}

TEST_P(WindowsBoxTest, AReorderWhereNoCreationTimeIsKeptLeavesTheKeysOnlyWindowsCanRead)
{
    makeAsWindows({kDiary, kMemo, kDraft});
    const QByteArray arrange = writeArrangeAsWindows({kMemo, kDraft, kDiary});
    files.Reload(box);
    // The user drags the first paper to the end.
    QList<FILEDATA> reordered;
    for (int i = 0; i < files.GetPaperCount(); ++i)
        reordered << *files.GetFileData(i);
    reordered.move(0, reordered.size() - 1);
    QStringList order;
    for (int i = 0; i < reordered.size(); ++i) {
        *files.GetFileData(i) = reordered[i];
        order << reordered[i].path.section('/', -1);
    }
    ASSERT_TRUE(files.SaveArrange());

    const QByteArray written = readFile(paper("Arrange.ini"));
    if (ntfs()) {
        EXPECT_EQ(written, arrangeBytes({at(kDraft.created), at(kDiary.created), at(kMemo.created)}));
    } else {
        // Windows' keys stay where they were, the keys of this system's
        // order follow them.
        EXPECT_EQ(written.left(8 + 3 * 8).mid(8), arrange.mid(8));
        EXPECT_EQ(qFromLittleEndian<qint32>(written.constData() + 4), 6);
    }
    files.Reload(box);
    EXPECT_EQ(listed(), order);
}

TEST_P(WindowsBoxTest, EntriesWindowsHidesAreNotListed)
{
    VopaSet::instance().writeInt("Option", "Jokyu", 1);
    makeAsWindows({kDiary,
                   {"desktop.ini", "2014-01-01T00:00:00", "2014-01-01T00:00:00", 0x26},
                   {"Thumbs.db", "2014-01-01T00:00:00", "2014-01-01T00:00:00", 0x26},
                   {u(u"秘密.txt"), "2015-01-01T00:00:00", "2015-01-01T00:00:00", 0x22},
                   {u(u"一時.txt"), "2015-01-01T00:00:00", "2015-01-01T00:00:00", 0x120},
                   {u(u"仕組み.txt"), "2015-01-01T00:00:00", "2015-01-01T00:00:00", 0x24},
                   {u(u"隠し箱"), "2015-01-01T00:00:00", "2015-01-01T00:00:00", 0x02, true},
                   {u(u"系統箱"), "2015-01-01T00:00:00", "2015-01-01T00:00:00", 0x06, true},
                   {u(u"小箱"), "2015-01-01T00:00:00", "2015-01-01T00:00:00", 0x00, true}});
    files.SetSortMode(2);
    files.Reload(box);
    if (ntfs()) {
        EXPECT_EQ(listed(), (QStringList{u(u"小箱"), kDiary.name}));
        // A folder marked system shows with both options on, whatever else
        // it is marked; a file marked system never does.
        VopaSet::instance().writeInt("Option", "System", 1);
        files.Reload(box);
        EXPECT_EQ(listed(), (QStringList{u(u"小箱"), u(u"系統箱"), kDiary.name}));
    } else {
        // Without marks, Windows' own files in every folder go by name.
        EXPECT_EQ(listed(), (QStringList{u(u"小箱"), u(u"系統箱"), u(u"隠し箱"), u(u"一時.txt"), u(u"仕組み.txt"),
                                         kDiary.name, u(u"秘密.txt")}));
    }
}

TEST_P(WindowsBoxTest, ARewrittenPaperKeepsItsCreationTimeMarksAndLabel)
{
    makeAsWindows({kDiary, kMemo});
    const QByteArray arrange = writeArrangeAsWindows({kMemo, kDiary});
    const QString diary = paper(kDiary.name);

    struct Road
    {
        const char *what;
        std::function<bool(CFileSet &)> rewrite;
        bool keepsLastWrite;
    };
    const Road roads[] = {
        {"typed and saved",
         [](CFileSet &set) {
             return set.SavePaperText(u(u"日記\n一語"), QString(), TRUE, "shift-jis", PaperFormat());
         },
         false},
        {"typed again", [](CFileSet &set) { return set.SavePaperText("x", QString(), TRUE, "utf-8", PaperFormat()); },
         false},
        {"a page written back", [&](CFileSet &set) { return set.RewritePaperFile(diary, "page"); }, false},
        {"an archive closed in place", [&](CFileSet &set) { return set.RewritePaperFile(diary, "closed", true); },
         true},
    };
    int day = 0;
    for (const Road &road : roads) {
        SCOPED_TRACE(road.what);
        // Last written on a day of its own, and labelled as it is then.
        const FILETIME written = FILETIME::fromValue(at(kDiary.written).value() + 864000000000ULL * ++day);
        ASSERT_TRUE(FileAttributes::setLastWriteTime(diary, written));
        VopaSet::instance().removeSection("LabelForOldWin");
        files.Reload(box);
        ASSERT_TRUE(files.SetPaperLabel(files.FindPaper(kDiary.name), 2));
        files.SetCurSel(files.FindPaper(kDiary.name));
        const QStringList keys = VopaSet::instance().keys("LabelForOldWin");
        ASSERT_EQ(keys.size(), 1);

        ASSERT_TRUE(road.rewrite(files));
        EXPECT_EQ(FileAttributes::lastWriteTime(diary) == written, road.keepsLastWrite);
        if (ntfs()) {
            EXPECT_EQ(windowsCreation(diary), at(kDiary.created).value());
            EXPECT_EQ(windowsAttributes(diary), FileAttributes::kArchive);
            // Windows' own creation time needs no stream of ours beside it.
            EXPECT_EQ(attributeNames(diary), QStringList{"user.VOPA_LABEL"});
        }
        files.Reload(box);
        EXPECT_EQ(files.GetPaperLabel(files.FindPaper(kDiary.name)), 2);
        // The settings keep the label under one key, the paper's, which
        // is Windows' creation time where the file system keeps it.
        EXPECT_EQ(VopaSet::instance().keys("LabelForOldWin").size(), 1);
        if (ntfs()) {
            EXPECT_EQ(VopaSet::instance().keys("LabelForOldWin"), keys);
        }
        EXPECT_EQ(readFile(paper("Arrange.ini")), arrange);
    }
    if (ntfs()) {
        EXPECT_EQ(listed(), (QStringList{kMemo.name, kDiary.name}));
    }
}

TEST_F(NtfsBoxTest, APaperWindowsMarksReadOnlyIsWriteProtectedAndKeepsItsMark)
{
    makeAsWindows({kDiary, {kMemo.name, kMemo.created, kMemo.written, 0x21}});
    const QString memo = paper(kMemo.name);
    const QByteArray before = readFile(memo);
    files.Reload(box);
    files.SetCurSel(files.FindPaper(kMemo.name));
    EXPECT_TRUE(files.IsReadOnly());

    QString error;
    EXPECT_FALSE(files.SavePaperText("typed", QString(), TRUE, "utf-8", PaperFormat(), &error));
    EXPECT_EQ(error, LoadString(IDS_CREATE_FAILED));
    EXPECT_EQ(readFile(memo), before);
    EXPECT_EQ(windowsAttributes(memo), 0x21u);

    // The switch takes the mark off, and the paper is saved as any other.
    ASSERT_TRUE(files.SetReadOnly(FALSE));
    EXPECT_EQ(windowsAttributes(memo), 0x20u);
    EXPECT_FALSE(files.IsReadOnly());
    EXPECT_TRUE(files.SavePaperText("typed", QString(), TRUE, "utf-8", PaperFormat(), &error));
    ASSERT_TRUE(files.SetReadOnly(TRUE));
    EXPECT_EQ(windowsAttributes(memo), 0x21u);
    EXPECT_EQ(windowsCreation(memo), at(kMemo.created).value());
}

TEST_F(NtfsBoxTest, TheOrderAndAttachmentFilesAreHiddenAsWindowsMakesThem)
{
    makeAsWindows({kDiary, kMemo, kList});
    writeArrangeAsWindows({kMemo, kDiary});
    // A paper the order file does not know has it written anew.
    files.Reload(box);
    ASSERT_EQ(readFile(paper("Arrange.ini")).size(), 8 + 3 * 8);
    EXPECT_EQ(windowsAttributes(paper("Arrange.ini")), 0x22u);
    // A new one is made hidden, and stays so when written again.
    QFile::remove(paper("Arrange.ini"));
    files.Reload(box);
    ASSERT_TRUE(files.SaveArrange());
    EXPECT_EQ(windowsAttributes(paper("Arrange.ini")), 0x22u);
    for (int flag : {1, 0}) {
        ASSERT_TRUE(files.SetAttachmentFlag(0, flag));
        EXPECT_EQ(windowsAttributes(paper("Attachment.ini")), 0x22u) << flag;
    }
    EXPECT_EQ(listed().size(), 3);
}

INSTANTIATE_TEST_SUITE_P(Sticks, WindowsBoxTest, ::testing::Values(Stick::Ntfs, Stick::Exfat),
                         WindowsFolders::caseName);
