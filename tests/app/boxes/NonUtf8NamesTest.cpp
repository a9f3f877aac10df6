// A box unpacked from a zip made on Japanese Windows (names as Shift_JIS
// bytes, not UTF-8): what the window cannot name it says, once and where it
// stands, and it leaves those files as they are.

#include "tests/app/PaperRoadFixture.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "app/papers/PaperCommands.h"
#include "panes/CBinderCtrl.h"

#include <QProcess>

#include <cstdio>

namespace {

// テスト.txt and 資料.txt in Shift_JIS.
const QByteArray kTest("\x83\x65\x83\x58\x83\x67.txt");
const QByteArray kPapers("\x8e\x91\x97\xbf.txt");

class NonUtf8NamesTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        write(box + "/a.txt", "a paper with a UTF-8 name");
        for (const QByteArray &name : {kTest, kPapers})
            paths.append(named.file(box, name, "Shift_JIS で名前を付けた紙"));
    }

    QLabel *note() const { return frame->PaperList()->NonUtf8Note(); }
    QString told(int count) const { return LoadString(IDS_NON_UTF8_NAMES_NOT_LISTED).arg(count); }
    bool noteSays(int count) const { return note()->isVisibleTo(frame.get()) && note()->text() == told(count); }

    TestFiles::NamedFiles named;
    QList<QByteArray> paths;
};

} // namespace

// The note stands under the list, whole, while the box in view holds such
// files, with how many; another box has none; a name renamed to UTF-8 (as
// convmv renames it) comes into the list and the count follows, down to no
// note. Nothing is asked or shown over the window, and the files stay.
TEST_F(NonUtf8NamesTest, TheBoxSaysUnderItsListHowManyFilesItCannotShow)
{
    frame->LoadWindow(0, SW_SHOWNORMAL);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    EXPECT_EQ(frame->GetPaperCount(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return noteSays(2); }, 5000)) << note()->text().toStdString();
    const CBinderCtrl *list = frame->PaperList();
    const QRect listPlace(list->mapTo(frame.get(), QPoint()), list->size());
    const QRect notePlace(note()->mapTo(frame.get(), QPoint()), note()->size());
    EXPECT_EQ(notePlace.top(), listPlace.bottom() + 1);
    EXPECT_EQ(notePlace.width(), listPlace.width());
    EXPECT_GE(notePlace.height(), note()->heightForWidth(notePlace.width()));

    frame->SelectBox(1, 0, 1, 1, 1);
    EXPECT_FALSE(note()->isVisibleTo(frame.get()));
    frame->SelectBox(0, 0, 1, 1, 1);
    EXPECT_TRUE(noteSays(2));

    ASSERT_EQ(::rename(paths[0].constData(), QFile::encodeName(box + "/テスト.txt").constData()), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return noteSays(1); }, 10000)) << note()->text().toStdString();
    EXPECT_GE(frame->FindPaper(box + "/テスト.txt"), 0);
    ASSERT_EQ(::rename(paths[1].constData(), QFile::encodeName(box + "/資料.txt").constData()), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return note()->text().isEmpty(); }, 10000)) << note()->text().toStdString();
    EXPECT_FALSE(note()->isVisibleTo(frame.get()));
    EXPECT_EQ(frame->GetPaperCount(), 3);
    EXPECT_EQ(read(box + "/資料.txt"), QByteArray("Shift_JIS で名前を付けた紙"));
    EXPECT_TRUE(modal.texts.isEmpty()) << modal.texts.join(u'|').toStdString();
}

// Such a file chosen in 紙を開く, which lists it by its reading: the same
// words, not that it was not found.
TEST_F(NonUtf8NamesTest, SuchANameChosenToOpenSaysWhyItDoesNotOpen)
{
    const QString reading = QString::fromUtf8(paths[1]);
    EXPECT_FALSE(frame->PaperActions().OpenChosenFile(reading, false));
    EXPECT_EQ(modal.texts, QStringList{LoadString(IDS_NON_UTF8_NAME_NOT_OPENED).arg(reading)});
    EXPECT_EQ(TestFiles::readNamedFile(paths[1]), "Shift_JIS で名前を付けた紙");
}

// Such a file opened from the file manager, a second start handing its
// path over: the running window says why it does not open, naming it, and
// not that it went; the file stays as it was.
TEST_F(NonUtf8NamesTest, AHandedOverPathOfSuchANameSaysWhyItDoesNotOpen)
{
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("StayTask"), 0);
    // The path's bytes as the file manager passes them, through the shell's
    // printf, since a program's arguments here are texts.
    QByteArray escaped;
    for (const char c : paths[0])
        escaped += QByteArray("\\") + QByteArray::number(uchar(c), 8).rightJustified(3, '0');
    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$(printf \"$1\")\""),
                                            QStringLiteral(VOPA_BIN_DIR "/vopa"), QString::fromLatin1(escaped)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(second.exitCode(), 0);
    const QString reading = QString::fromUtf8(paths[0]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modal.texts.isEmpty(); }, 10000));
    EXPECT_EQ(modal.texts, QStringList{LoadString(IDS_NON_UTF8_NAME_NOT_OPENED).arg(reading)});
    EXPECT_TRUE(frame->IsNewPaper());
    EXPECT_EQ(TestFiles::readNamedFile(paths[0]), "Shift_JIS で名前を付けた紙");
}
