// A very large paper: opening it, refreshing the status bar while it is open
// and leaving it never lay the whole paper out at once (which froze the
// window for seconds to minutes); the editor lays it out in slices. A paper
// larger than the editor takes is refused from its size, unread.

#include "tests/app/PaperRoadFixture.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "panes/StatusBar.h"
#include "panes/StatusBarDummyParent.h"
#include "app/papers/PaperRoad.h"
#include "platform/FileStamp.h"
#include "platform/WholeFile.h"
#include "store/StatusInfo.h"
#include "tests/support/MemoryUse.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextLayout>

namespace {

constexpr qsizetype kPaperBytes = 20 * 1024 * 1024;

class LargePaperTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        const QByteArray line = "The quick brown fox jumps over the lazy dog.\r\n";
        QByteArray text;
        text.reserve(kPaperBytes + line.size());
        while (text.size() < kPaperBytes)
            text += line;
        write(box + "/big.txt", text);
        write(box + "/small.txt", "small text");
    }

    QTextDocument *document() const { return editor()->document(); }

    // Whether the editor's document is laid out down to its last line.
    bool laidOutToTheEnd() const { return document()->lastBlock().layout()->lineCount() > 0; }

    void putCaretInTheMiddle() const
    {
        const int middle = editor()->HardLineStart(editor()->HardLineCount() / 2) + 4;
        editor()->SetSel(middle, middle, FALSE);
    }

    QString lineColumnShown() const { return frame->StatusParent()->Bar()->PartText(1); }

    QString bigPath() const { return box + "/big.txt"; }
    // The file at the big paper's name: a save puts another in its place.
    ino_t bigFile() const
    {
        const std::optional<FileStamp> stamp = FileStamp::of(bigPath());
        return stamp ? stamp->inode : 0;
    }
    // The paper's bytes with text typed at pos of the editor's text (after
    // the title line "big" that the file does not hold).
    static QByteArray typedInto(QByteArray bytes, int pos, const QString &text)
    {
        return bytes.insert(pos - 5, text.toUtf8());
    }
};

// Papers of 4 GiB that a colleague left with truncate, and a small one.
class TooLargePaperTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        for (const char *name : {"巨大.txt", "巨大.html"}) {
            QFile file(box + '/' + QString::fromUtf8(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_TRUE(file.resize(qint64(4) << 30));
        }
        write(box + "/small.txt", "small text");
    }
};

} // namespace

TEST_F(LargePaperTest, TheStatusBarOfAnOpenPaperLaysNothingOut)
{
    ASSERT_TRUE(open("big.txt"));
    ASSERT_GT(document()->blockCount(), 100000);
    EXPECT_FALSE(laidOutToTheEnd());
    // The caret somewhere in the middle, and the status bar refreshed as a
    // key or the focus does.
    putCaretInTheMiddle();
    frame->UpdateStatusInfo(1);
    EXPECT_FALSE(laidOutToTheEnd());
    EXPECT_FALSE(lineColumnShown().isEmpty());
}

TEST_F(LargePaperTest, LeavingItLaysNothingOutAndShowsTheNextPapersCaret)
{
    ASSERT_TRUE(open("big.txt"));
    putCaretInTheMiddle();
    bool forced = false;
    QObject::connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, [&] {
        if (document()->blockCount() > 100000 && laidOutToTheEnd())
            forced = true;
    });
    ASSERT_TRUE(open("small.txt"));
    EXPECT_FALSE(forced);
    EXPECT_EQ(editor()->GetWindowText(), "small\r\nsmall text");
    EXPECT_EQ(lineColumnShown(), StatusInfo::LineColText(0, 0));
}

TEST_F(LargePaperTest, TheFirstKeyLeavesTheBackupCopyToAWorkerAndNothingWritesBeforeItIsWhole)
{
    const QByteArray original = read(bigPath());
    ASSERT_TRUE(open("big.txt"));
    putCaretInTheMiddle();
    editor()->TypeText(QStringLiteral("あ"));
    // Copying 20 MB is not the key's work.
    EXPECT_TRUE(backups().isEmpty());
    // The pause that comes while the copy runs writes the paper after it.
    const ino_t before = bigFile();
    expireSaveTimer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bigFile() != before; }, 60000));
    ASSERT_EQ(backups().size(), 1);
    EXPECT_TRUE(read(backups().first()) == original);
    EXPECT_NE(read(bigPath()), original);
}

TEST_F(LargePaperTest, APauseIsWrittenBesideTheTypingWithTheTextOfItsMoment)
{
    const QByteArray original = read(bigPath());
    ASSERT_TRUE(open("big.txt"));
    const int middle = editor()->HardLineStart(editor()->HardLineCount() / 2);
    editor()->SetSel(middle, middle, FALSE);
    editor()->TypeText(QStringLiteral("あ"));
    frame->Papers().MakeBackupCopy(); // the first key's copy is whole
    const ino_t before = bigFile();
    expireSaveTimer();
    // The window takes the next keys while the paper is put into its code
    // and written: the file is still the one it read.
    EXPECT_EQ(bigFile(), before);
    typeAtEnd(QStringLiteral("い"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bigFile() != before; }, 60000));
    const QByteArray atThePause = typedInto(original, middle, QStringLiteral("あ"));
    EXPECT_TRUE(read(bigPath()) == atThePause);
    // Leaving the paper writes what came after, once that write has landed.
    ASSERT_TRUE(open("small.txt"));
    EXPECT_TRUE(read(bigPath()) == atThePause + QStringLiteral("い").toUtf8());
    EXPECT_EQ(backups().size(), 1);
}

TEST_F(TooLargePaperTest, ItIsRefusedFromItsSizeUnreadAndTheWindowGoesOn)
{
    const QString notice = LoadString(IDS_TOO_LARGE);
    {
        // A read of the whole file would fail at once here.
        const MemoryUse::AddressSpaceLimit limit(qint64(1) << 30);
        MemoryUse::resetPeak();
        const qint64 peakBefore = MemoryUse::statusKiB("VmHWM");
        QElapsedTimer took;
        took.start();
        for (const char *name : {"巨大.txt", "巨大.html"}) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(open(QString::fromUtf8(name)));
            EXPECT_EQ(editor()->GetWindowText(), notice);
            EXPECT_FALSE(editor()->isEnabled());
            // The page went to no web view, which would read it whole.
            EXPECT_TRUE(editor()->isVisibleTo(frame.get()));
        }
        EXPECT_LT(took.elapsed(), 10000);
        EXPECT_LT(MemoryUse::statusKiB("VmHWM") - peakBefore, 128 * 1024);
    }
    EXPECT_EQ(QFileInfo(box + "/巨大.txt").size(), qint64(4) << 30);
    ASSERT_TRUE(open("small.txt"));
    EXPECT_EQ(editor()->GetWindowText(), "small\r\nsmall text");
    EXPECT_TRUE(editor()->isEnabled());
}
