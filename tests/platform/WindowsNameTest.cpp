// Names Windows cannot open, carried onto a disk Windows reads (an exFAT or
// NTFS stick): moved and copied papers, folders and pages take the name
// Windows opens, or stay saying why; between other folders every name
// stays as it is.

#include "platform/WindowsName.h"

#include "platform/AtomicFile.h"
#include "platform/FileOps.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using TestFiles::readFile;

namespace {

using Status = FileOps::Status;
using Answer = FileOps::Answer;

void write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(AtomicFile::create(path, content)) << path.toStdString();
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A page's folder of pictures, "<title>.files" beside it.
QString pictureFolderOf(const QString &page)
{
    return page.endsWith(".html") ? page.chopped(5) + ".files" : QString();
}

// Asks nothing but records every question, answering no.
FileOps::Options recording(QList<FileOps::Confirmation> &asked)
{
    FileOps::Options options;
    options.companion = pictureFolderOf;
    options.confirm = [&asked](const FileOps::Confirmation &question) {
        asked.append(question);
        return Answer::No;
    };
    return options;
}

// Papers whose names Windows refuses, each with its text, and the names
// Windows opens that they take.
const struct Refused
{
    const char *name;
    const char *fitted;
} kRefused[] = {
    {"末尾ドット.", "末尾ドット．"},
    {"aux.txt", "aux_.txt"},
    {"予定:午後.txt", "予定：午後.txt"},
};

void writeRefused(const QString &folder)
{
    for (const Refused &r : kRefused)
        write(folder + '/' + r.name, QByteArray("text of ") + r.name);
}

} // namespace

TEST(WindowsNameRules, NamesWindowsRefusesTakeTheFormsHeadingsGiveAndOthersStay)
{
    const struct
    {
        QString name;
        QString fitted;
    } cases[] = {
        {"末尾ドット.", "末尾ドット．"},
        {"aux.txt", "aux_.txt"},
        {"AUX", "AUX_"},
        {"予定:午後.txt", "予定：午後.txt"},
        {"a\\b/c*d?e\"f<g>h|i.txt", "a￥b／c＊d？e”f＜g＞h｜i.txt"},
        {"nul.tar.gz", "nul_.tar.gz"},   // a device name before the first dot
        {"com3 .log", "com3 _.log"},     // blanks before the dot are no part of it
        {"COM¹.txt", "COM¹_.txt"},       // Windows reads "¹" as 1
        {"memo. .", "memo．　．"},       // dots and blanks at the end
        {"tab\there\n.txt", "tab    here.txt"},
        {"\x01\x02", ""},
        // Names Windows opens.
        {"COM10.txt", "COM10.txt"},
        {"auxiliary.txt", "auxiliary.txt"},
        {"aux_.txt", "aux_.txt"},
        {".profile", ".profile"},
        {"a,b;c%d.txt", "a,b;c%d.txt"},
        {"Version 1.5", "Version 1.5"},
        {"資料", "資料"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(WindowsName::fitted(c.name), c.fitted);
        EXPECT_EQ(WindowsName::fitted(c.fitted), c.fitted);
        // Only a name fitted for its end or as a device is not refused
        // outright for what it holds.
        const bool held = c.name.contains(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]")));
        EXPECT_EQ(WindowsName::holdsRefusedCharacter(c.name), held);
    }
    // In two parts, each fitted where it stands.
    const struct
    {
        QString stem, extension, fittedStem, fittedExtension;
    } parts[] = {
        {"aux", ".txt", "aux_", ".txt"},
        {"末尾ドット", ".", "末尾ドット", "．"},
        {"資料.", "", "資料．", ""},
        {"a:b", ".files", "a：b", ".files"},
    };
    for (auto p : parts) {
        SCOPED_TRACE((p.stem + p.extension).toStdString());
        WindowsName::fit(p.stem, p.extension);
        EXPECT_EQ(p.stem, p.fittedStem);
        EXPECT_EQ(p.extension, p.fittedExtension);
    }
}

TEST(WindowsNameDisks, FatExfatAndNtfsSticksAreReadByWindowsTheHomeDiskIsNot)
{
    QTemporaryDir home;
    EXPECT_FALSE(WindowsName::isWindowsDisk(home.path()));
    EXPECT_FALSE(WindowsName::isWindowsDisk(home.filePath("missing")));
    QString why;
    const std::unique_ptr<TestMount> exfat = TestMount::exfat(&why);
    if (!exfat)
        GTEST_SKIP() << "no exFAT stick: " << why.toStdString();
    QDir().mkpath(exfat->path() + "/box");
    EXPECT_TRUE(WindowsName::isWindowsDisk(exfat->path() + "/box"));
    const std::unique_ptr<TestMount> ntfs = TestMount::ntfs(&why);
    if (!ntfs)
        GTEST_SKIP() << "no NTFS stick: " << why.toStdString();
    EXPECT_TRUE(WindowsName::isWindowsDisk(ntfs->path()));
}

TEST(WindowsNameDisks, TheFirstNameWindowsCannotOpenIsFoundBelowAFolderNotThroughALink)
{
    QTemporaryDir root;
    write(root.filePath("box/fine.txt"), "fine");
    write(root.filePath("elsewhere/aux.txt"), "elsewhere");
    ASSERT_TRUE(QFile::link(root.filePath("elsewhere"), root.filePath("box/link")));
    EXPECT_EQ(WindowsName::firstUnopenableWithin(root.filePath("box")), QString());
    write(root.filePath("box/sub/deeper/予定:午後.txt"), "text");
    EXPECT_EQ(WindowsName::firstUnopenableWithin(root.filePath("box")), "sub/deeper/予定:午後.txt");
}

namespace {

// A folder on the home disk and a box on an exFAT stick of the test's own.
class WindowsNameStickTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        stick = TestMount::exfat(&why);
        if (!stick)
            GTEST_SKIP() << "no exFAT stick: " << why.toStdString();
        home = dir.filePath("home");
        box = stick->path() + "/box";
        QDir().mkpath(home);
        QDir().mkpath(box);
    }

    QStringList refusedSources() const
    {
        QStringList sources;
        for (const Refused &r : kRefused)
            sources.append(home + '/' + r.name);
        return sources;
    }

    QTemporaryDir dir;
    std::unique_ptr<TestMount> stick;
    QString home;
    QString box;
};

} // namespace

TEST_F(WindowsNameStickTest, PapersMovedOrCopiedOntoTheStickTakeTheNamesWindowsOpens)
{
    // Moved first, then copied: the fitted names are taken by then, and the
    // copies are numbered, nothing asked and nothing replaced. A character
    // no Windows name holds is the user's to change: that paper stays, the
    // name refused as the stick's driver refuses it.
    const QStringList numbered = {"末尾ドット． (2)", "aux_ (2).txt", QString()};
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copied" : "moved");
        ASSERT_TRUE(QDir(home).removeRecursively() && QDir().mkpath(home));
        writeRefused(home);
        QList<FileOps::Confirmation> asked;
        const QList<FileOps::Result> results = copy ? FileOps::copy(refusedSources(), box, recording(asked))
                                                    : FileOps::move(refusedSources(), box, recording(asked));
        ASSERT_EQ(results.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const Refused &r = kRefused[i];
            SCOPED_TRACE(r.name);
            if (WindowsName::holdsRefusedCharacter(QString::fromUtf8(r.name))) {
                EXPECT_EQ(results[i].status, Status::Refused);
                EXPECT_EQ(results[i].errorNumber, EINVAL);
                EXPECT_TRUE(results[i].target.isEmpty());
                EXPECT_EQ(readFile(home + '/' + r.name), QByteArray("text of ") + r.name);
                continue;
            }
            const QString target = box + '/' + (copy ? numbered[i] : QString::fromUtf8(r.fitted));
            EXPECT_EQ(results[i].status, Status::Done) << results[i].error.toStdString();
            EXPECT_EQ(results[i].target.toStdString(), target.toStdString());
            EXPECT_EQ(readFile(target), QByteArray("text of ") + r.name);
            EXPECT_EQ(QFileInfo::exists(home + '/' + r.name), copy);
        }
        EXPECT_TRUE(asked.isEmpty());
    }
    EXPECT_EQ(entriesOf(box), QStringList({"aux_ (2).txt", "aux_.txt", "末尾ドット．", "末尾ドット． (2)"}));
    EXPECT_EQ(readFile(box + "/aux_.txt"), "text of aux.txt");
}

TEST_F(WindowsNameStickTest, APageTakesItsFittedNameWithItsFolderOfPictures)
{
    write(home + "/prn.html", "<img src=\"prn.files/a.png\">");
    write(home + "/prn.files/a.png", "png");
    QList<FileOps::Confirmation> asked;
    const QList<FileOps::Result> results = FileOps::move({home + "/prn.html"}, box, recording(asked));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].status, Status::Done) << results[0].error.toStdString();
    EXPECT_EQ(results[0].target, box + "/prn_.html");
    EXPECT_EQ(results[0].companion, box + "/prn_.files");
    EXPECT_EQ(readFile(box + "/prn_.files/a.png"), "png");
    EXPECT_TRUE(entriesOf(home).isEmpty());
}

TEST_F(WindowsNameStickTest, AFolderTakesAFittedNameOrStaysWholeSayingWhichNameInsideWindowsCannotOpen)
{
    write(home + "/資料./memo.txt", "memo");
    write(home + "/aux/notes.txt", "notes");
    write(home + "/束/sub/aux.txt", "inside");
    write(home + "/頁.html", "page");
    write(home + "/頁.files/con.png", "png");
    QList<FileOps::Confirmation> asked;
    const QList<FileOps::Result> results =
        FileOps::move({home + "/資料.", home + "/aux", home + "/束", home + "/頁.html"}, box, recording(asked));
    ASSERT_EQ(results.size(), 4);
    EXPECT_EQ(results[0].target, box + "/資料．");
    EXPECT_EQ(readFile(box + "/資料．/memo.txt"), "memo");
    EXPECT_EQ(results[1].target, box + "/aux_");
    EXPECT_EQ(readFile(box + "/aux_/notes.txt"), "notes");
    // Its entries keep their names as they go: it stays, and says which.
    EXPECT_EQ(results[2].status, Status::Refused);
    EXPECT_TRUE(results[2].error.contains("「sub/aux.txt」")) << results[2].error.toStdString();
    EXPECT_EQ(readFile(home + "/束/sub/aux.txt"), "inside");
    EXPECT_EQ(results[3].status, Status::Refused);
    EXPECT_TRUE(results[3].error.contains("「頁.files/con.png」")) << results[3].error.toStdString();
    EXPECT_EQ(readFile(home + "/頁.html"), "page");
    EXPECT_EQ(entriesOf(box), QStringList({"aux_", "資料．"}));
    EXPECT_EQ(entriesOf(home), QStringList({"束", "頁.files", "頁.html"}));
}

TEST_F(WindowsNameStickTest, OnTheSameStickAFolderMovesByItsNameAlone)
{
    // Made on the stick by another program, the folder holds a name
    // Windows cannot open; moved within the stick, no name below it is
    // written, and its own is fitted.
    write(box + "/古い./aux.txt", "old");
    QDir().mkpath(stick->path() + "/other");
    QList<FileOps::Confirmation> asked;
    const QList<FileOps::Result> results = FileOps::move({box + "/古い."}, stick->path() + "/other", recording(asked));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].status, Status::Done) << results[0].error.toStdString();
    EXPECT_EQ(readFile(stick->path() + "/other/古い．/aux.txt"), "old");
}

TEST(WindowsNameHomeDisk, BetweenOrdinaryFoldersEveryNameStaysAsItIs)
{
    QTemporaryDir root;
    const QString a = root.filePath("a"), b = root.filePath("b");
    writeRefused(a);
    write(a + "/資料./aux.txt", "inside");
    QDir().mkpath(b);
    QStringList sources;
    for (const Refused &r : kRefused)
        sources.append(a + '/' + r.name);
    sources.append(a + "/資料.");
    const QList<FileOps::Result> results = FileOps::move(sources, b, {});
    EXPECT_TRUE(FileOps::allDone(results));
    EXPECT_EQ(entriesOf(b), QStringList({"aux.txt", "予定:午後.txt", "末尾ドット.", "資料."}));
    EXPECT_EQ(readFile(b + "/末尾ドット."), "text of 末尾ドット.");
    EXPECT_EQ(readFile(b + "/資料./aux.txt"), "inside");
}
