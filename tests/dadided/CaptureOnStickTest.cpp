// Captures and drops into a box on an exFAT stick that a Windows PC is to
// read: each takes the name Windows opens there, its bytes whole.

#include "dadided/CFolderSet.h"
#include "dadided/CMainWnd.h"
#include "dadided/CMultiLangageControl.h"
#include "dadided/CaptureSaver.h"
#include "dadided/CaptureState.h"
#include "dadided/DropBlocks.h"
#include "dadided/StationCapture.h"
#include "platform/VopaSet.h"
#include "tests/dadided/BoxListFixture.h"
#include "tests/dadided/CaptureTestSupport.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The box "標準", whose folder is on the stick.
class CaptureOnStickTest : public BoxListFixture
{
protected:
    // Gives each test a box whose folder is on the exFAT stick, with the capture settings cleared
    // to their defaults.
    void SetUp() override
    {
        BoxListFixture::SetUp();
        QString why;
        // TestMount::exfat fills why when it returns no mount, and the test is skipped with that
        // reason rather than failed.
        stick = TestMount::exfat(&why);
        if (!stick)
            GTEST_SKIP() << "no exFAT stick: " << why.toStdString();
        writeBoxes({{"標準", 1000}});
        box = stick->path() + "/標準";
        QDir().mkpath(box);
        VopaSet &settings = VopaSet::instance();
        // Points the box's folder at the stick, so the saves below are written on exFAT.
        settings.writeString("Tray\\1", "Path", box);
        for (const char *key : {"DefaultCharset", "SavedText", "SavedHtmlMht", "GetApd", "CaptureCount"})
            settings.removeValue("Setting", key);
        // GetApd 0 leaves out the TITLE/DATE appendix, so a paper holds only the captured body and
        // its bytes can be compared whole.
        settings.writeInt("Setting", "GetApd", 0);
        // Recent is emptied so "Recent/0", checked below, comes from this test alone.
        settings.removeSection("Recent");
    }

    // Removes what SetUp wrote, so tests sharing the settings don't see it.
    void TearDown() override
    {
        VopaSet::instance().removeValue("Setting", "GetApd");
        VopaSet::instance().removeSection("Recent");
        BoxListFixture::TearDown();
    }

    // File names only, sorted by name, so the expected lists have a fixed order.
    QStringList files() const { return QDir(box).entryList(QDir::Files, QDir::Name); }

    std::unique_ptr<TestMount> stick;
    QString box;
};

} // namespace

// "aux" is a device name on Windows, so the paper is "aux_.txt"; the second capture with the same
// first line is numbered " (2)" and, since a space sorts before a dot, comes first in the list.
TEST_F(CaptureOnStickTest, ACaptureTitledWithADeviceNameIsNamedAsWindowsOpensIt)
{
    Dadided::CFolderSet boxes;
    CMultiLangageControl converter;
    FakeCaptureHost host;
    CaptureState state;
    CaptureSaver saver{boxes, converter, host, state};
    boxes.LoadTrayList();
    ASSERT_TRUE(boxes.GetSaveFolder(0));
    ASSERT_TRUE(saver.SaveCapture(QStringLiteral("aux\r\nthe first"), {}, 0));
    ASSERT_TRUE(saver.SaveCapture(QStringLiteral("aux\r\nthe second"), {}, 0));
    EXPECT_EQ(files(), (QStringList{"aux_ (2).txt", "aux_.txt"}));
    EXPECT_EQ(TestFiles::readFile(box + "/aux_.txt"), "the first");
    EXPECT_EQ(TestFiles::readFile(box + "/aux_ (2).txt"), "the second");
    ASSERT_EQ(host.notices.size(), 2);
    // The notice names the text paper without its extension, while Recent keeps it.
    EXPECT_EQ(host.notices[1].text, QStringLiteral("aux_ (2)"));
    EXPECT_EQ(VopaSet::instance().getString("Recent", "0"), QStringLiteral("aux_ (2).txt"));
}

// On the stick a trailing dot becomes a full-width full stop, a colon a full-width colon, and
// "aux" becomes "aux_". Each source file holds "text of" plus its own name, so the contents show
// which file reached which name.
TEST_F(CaptureOnStickTest, FilesDroppedOnTheDropWindowTakeTheNamesWindowsOpens)
{
    QTemporaryDir outside;
    QStringList dropped;
    for (const char *name : {"末尾ドット.", "aux.txt", "予定:午後.txt"}) {
        dropped.append(outside.filePath(QString::fromUtf8(name)));
        QFile file(dropped.last());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("text of ") + name);
    }
    FakedStation<RecordedCapture> faked;
    faked.station->LoadTrayList();
    // Selects box 0, the stick folder, so the drop is written there.
    faked.station->GetSaveFolder(0);
    ASSERT_TRUE(DropBlocks::WriteFiles(dropped));
    // WriteFiles stores the dropped paths for the drop message that the station window then
    // handles.
    faked.station->WindowProc(WM_VOPA_DROPDATA, 1, 1, {}, true);
    EXPECT_EQ(files(), (QStringList{"aux_.txt", "予定：午後.txt", "末尾ドット．"}));
    EXPECT_EQ(TestFiles::readFile(box + "/末尾ドット．"), "text of 末尾ドット.");
    EXPECT_EQ(TestFiles::readFile(box + "/aux_.txt"), "text of aux.txt");
    EXPECT_EQ(TestFiles::readFile(box + "/予定：午後.txt"), "text of 予定:午後.txt");
    ASSERT_EQ(faked.capture->notices.size(), 1);
    // A single notice covers the whole drop, its names joined with "、" in the order dropped.
    EXPECT_EQ(faked.capture->notices[0].text, QStringLiteral("末尾ドット．、aux_.txt、予定：午後.txt"));
}
