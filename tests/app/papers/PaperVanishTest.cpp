// The open paper's file renamed, moved away or deleted by another program
// while what the user typed still waits for the keystroke timer: the typing
// is written under the paper's new name, or as a new paper of the box, and
// the user is told; nothing typed is thrown away.

#include "tests/app/PaperRoadFixture.h"
#include "app/boxes/BoxSwitch.h"

#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"

#include "panes/StatusBar.h"
#include "panes/StatusBarDummyParent.h"
#include "platform/gui/MessageBeep.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QDialog>
#include <QLabel>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

class PaperVanishTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        write(box + "/memo.txt", "hello");
        write(box + "/other.txt", "another paper");
    }

    // What another program does to the open paper's file.
    struct Case
    {
        const char *what;
        std::function<void(PaperVanishTest &)> act;
        // Where the typing lands and what the user reads about it.
        QString savedIn;
        QString told;
    };

    QList<Case> cases() const
    {
        const QString renamedText = LoadString(62250).arg("memo.txt", "renamed.txt");
        const QString goneText = LoadString(62251).arg("memo.txt", "memo.txt");
        return {
            {"renamed in the box", [](PaperVanishTest &t) { t.externalRename(t.box + "/renamed.txt"); },
             "renamed.txt", renamedText},
            {"moved to another folder", [](PaperVanishTest &t) { t.externalRename(t.other + "/memo.txt"); },
             "memo.txt", goneText},
            {"deleted", [](PaperVanishTest &t) { ASSERT_TRUE(QFile::remove(t.box + "/memo.txt")); }, "memo.txt",
             goneText},
        };
    }

    void externalRename(const QString &to) const
    {
        ASSERT_EQ(std::rename(QFile::encodeName(box + "/memo.txt").constData(), QFile::encodeName(to).constData()),
                  0);
    }

    // The paper is opened afresh and a character typed into it.
    void openAndType()
    {
        frame->NewPaper(TRUE, TRUE);
        settle(300);
        modal.texts.clear();
        ASSERT_TRUE(open("memo.txt"));
        typeAtEnd("!");
    }

    // Each case in turn: the paper opened and typed into, its file taken
    // away, then the frame hears of it as `then` has it; the paper is put
    // back afterwards.
    void forEachCase(const std::function<void(const Case &)> &then)
    {
        for (const Case &c : cases()) {
            SCOPED_TRACE(c.what);
            openAndType();
            c.act(*this);
            then(c);
            QFile::remove(box + "/renamed.txt");
            write(box + "/memo.txt", "hello");
        }
    }

    void expectKept(const Case &c)
    {
        EXPECT_EQ(read(box + '/' + c.savedIn), "hello!");
        // The paper stays open, listed under the file that holds the typing.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return frame->GetPaperPath(CFileSet::kCurrent) == box + '/' + c.savedIn; }, 2000));
        settle(400);
        EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), box + '/' + c.savedIn);
        EXPECT_EQ(editor()->GetWindowText(), "memo\r\nhello!");
        EXPECT_EQ(modal.texts, QStringList{c.told});
        // Further typing goes on into the paper, which takes the name of its
        // heading again, as every paper does.
        typeAtEnd("?");
        expireSaveTimer();
        EXPECT_EQ(read(box + "/memo.txt"), "hello!?");
        EXPECT_EQ(QDir(box).entryList(QDir::Files, QDir::Name), (QStringList{"memo.txt", "other.txt"}));
        settle(400);
    }
};

} // namespace

TEST_F(PaperVanishTest, TheTypingIsKeptWhenTheFolderChangeComesFirst)
{
    forEachCase([this](const Case &c) {
        // The folder watch reports the change before the keystroke timer ends.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->IsTimerRunning(FrameHost::kAutoSaveTimer); }, 2000));
        expectKept(c);
    });
}

TEST_F(PaperVanishTest, TheTypingIsKeptWhenTheKeystrokeTimerComesFirst)
{
    forEachCase([this](const Case &c) {
        // The timer ends before the frame has heard of the change.
        expireSaveTimer();
        expectKept(c);
    });
}

TEST_F(PaperVanishTest, TheTypingIsKeptWhenThePaperIsLeftAtOnce)
{
    forEachCase([this](const Case &c) {
        // Another paper is opened before the frame has heard of the change.
        ASSERT_TRUE(open("other.txt"));
        EXPECT_EQ(read(box + '/' + c.savedIn), "hello!");
        EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), box + "/other.txt");
        EXPECT_EQ(editor()->GetWindowText(), "other\r\nanother paper");
        EXPECT_EQ(modal.texts, QStringList{c.told});
        settle(400);
        EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), box + "/other.txt");
        EXPECT_NE(frame->FindPaper(c.savedIn), -1);
    });
}

namespace {

// The open box's folder itself deleted by another program.
class BoxFolderGoneTest : public PaperVanishTest
{
protected:
    // The backups that hold text, by content.
    QStringList backupsHolding(const QByteArray &text) const
    {
        QStringList found;
        const QDir folder(frame->GetBackupFolder());
        for (const QString &name : folder.entryList({"*.bak"}, QDir::Files, QDir::Name)) {
            if (read(folder.filePath(name)) == text)
                found.append(folder.filePath(name));
        }
        return found;
    }

    // The box as the tests found it, shown again.
    void restoreBox()
    {
        QDir().mkpath(box);
        write(box + "/memo.txt", "hello");
        write(box + "/other.txt", "another paper");
        QDir(frame->GetBackupFolder()).removeRecursively();
        frame->SelectBox(0, 0, 1, 1, 1);
        settle(300);
        modal.texts.clear();
    }

    QString repairItemText()
    {
        QAction *newest = frame->Commands().Action(ID_NEWEST_PAPER);
        frame->Commands().Update(newest);
        return newest->text();
    }
};

} // namespace

TEST_F(BoxFolderGoneTest, TheTypingGoesToTheBackupFolderAndTheMissingFolderShowsAtOnce)
{
    struct Road
    {
        const char *what;
        // What was typed, and into which paper.
        std::function<void()> type;
        // Then the folder goes and the frame hears of it this way.
        std::function<void()> then;
        // The backup's content (the whole text) and title, and the window's text.
        QByteArray kept;
        QString title;
        QString shown;
    };
    const auto typeIntoMemo = [this] {
        ASSERT_TRUE(open("memo.txt"));
        typeAtEnd("!");
    };
    const auto typeIntoNewPaper = [this] {
        frame->NewPaper(TRUE, TRUE);
        editor()->TypeText("fresh\r\nnew text");
    };
    const auto watchReports = [this] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->IsFolderMissing(); }, 2000));
    };
    const auto timerEnds = [this] { expireSaveTimer(); };
    const auto boxSwitched = [this] { frame->SelectBox(1, 0, 1, 1, 1); };
    const QList<Road> roads = {
        {"the folder watch reports first", typeIntoMemo, watchReports, "memo\r\nhello!", "memo", "memo\r\nhello!"},
        {"the keystroke timer ends first", typeIntoMemo, timerEnds, "memo\r\nhello!", "memo", "memo\r\nhello!"},
        {"another box is chosen at once", typeIntoMemo, boxSwitched, "memo\r\nhello!", "memo", "memo\r\nhello!"},
        {"a new paper's typing", typeIntoNewPaper, watchReports, "fresh\r\nnew text", "fresh", "fresh\r\nnew text"},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.what);
        road.type();
        ASSERT_TRUE(QDir(box).removeRecursively());
        road.then();
        settle(300);
        // The typing is in a backup, and the user is told where.
        const QStringList kept = backupsHolding(road.kept);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_TRUE(QFileInfo(kept.first()).fileName().contains(" - " + road.title)) << kept.first().toStdString();
        EXPECT_EQ(modal.texts, QStringList{LoadString(62252).arg(box, kept.first())});
        if (frame->CFolderSet::GetCurSel() == 0) {
            // Still in the box: its folder shows as missing, nothing more is
            // written, and the box offers its repair.
            EXPECT_TRUE(frame->IsFolderMissing());
            EXPECT_EQ(repairItemText(), LoadString(IDS_REPAIR_BOX_ITEM));
            EXPECT_FALSE(frame->IsTimerRunning(FrameHost::kAutoSaveTimer));
            // The paper that could not be saved stays in the window and
            // takes what is typed next, which the same backup keeps.
            EXPECT_EQ(editor()->GetWindowText(), road.shown);
            typeAtEnd("+more");
            expireSaveTimer();
            EXPECT_EQ(backupsHolding(road.kept + "+more"), kept);
            // Moving on says nothing more: the user knows where it is.
            frame->NewPaper(TRUE, TRUE);
            EXPECT_EQ(editor()->GetWindowText(), "");
            EXPECT_EQ(modal.texts.size(), 1);
        } else {
            EXPECT_EQ(frame->GetTopic(CFileSet::kCurrent)->GetPath(), other);
        }
        EXPECT_FALSE(QFileInfo::exists(box));
        restoreBox();
    }
}

TEST_F(PaperVanishTest, AListedPaperWhoseFileWentIsReportedMissingAndTheListIsReadAgain)
{
    // The watch is not running (it could not be set up): the list still
    // shows a paper that another program deleted.
    frame->Boxes().StopWatchThread();
    ASSERT_TRUE(QFile::remove(box + "/other.txt"));
    ASSERT_NE(frame->FindPaper("other.txt"), -1);
    modal.texts.clear();
    EXPECT_FALSE(open("other.txt"));
    EXPECT_EQ(modal.texts, QStringList{LoadString(IDS_PATH_NOT_FOUND)});
    settle(100);
    EXPECT_EQ(frame->FindPaper("other.txt"), -1);
    EXPECT_NE(frame->FindPaper("memo.txt"), -1);
}

TEST_F(BoxFolderGoneTest, AKeyTypedIntoTheBoxWithoutItsFolderBeepsAndSaysWhy)
{
    frame->Commands().Run(ID_STATUS_BAR);
    StatusBar *bar = frame->StatusParent()->Bar();
    int beeps = 0;
    SetMessageBeepHook([&](UINT) { ++beeps; });
    ASSERT_TRUE(QDir(box).removeRecursively());
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->IsFolderMissing(); }, 2000));
    settle(100);
    ASSERT_TRUE(frame->IsNewPaper());
    editor()->setFocus();
    QTest::keyClick(editor(), Qt::Key_A);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(bar->PartText(0), LoadString(IDS_NO_BOX_FOLDER));
    EXPECT_EQ(editor()->GetWindowText(), "");
    EXPECT_FALSE(frame->IsTimerRunning(FrameHost::kAutoSaveTimer));
    SetMessageBeepHook({});
    restoreBox();
}

TEST_F(BoxFolderGoneTest, EveryKeyTypedAcrossTheFolderGoingReachesTheWindowAndTheBackup)
{
    // The real message windows: what is said while the user types must not
    // take the keys meant for the paper.
    script.reset();
    frame->LoadWindow(0, SW_SHOWNORMAL);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    ASSERT_TRUE(open("memo.txt"));
    editor()->setFocus();
    editor()->SetSel(-1, -1, FALSE);

    // Keys come every 20 ms to wherever the keyboard is, a message's
    // window included; the folder goes while they come.
    const QString typed = QStringLiteral(" typing on while the folder goes away, word after word.");
    qsizetype next = 0;
    QTimer keyboard;
    QObject::connect(&keyboard, &QTimer::timeout, [&] {
        if (next == 12)
            QDir(box).removeRecursively();
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        if (target)
            QTest::keyClick(target, typed[next].toLatin1());
        if (++next == typed.size())
            keyboard.stop();
    });
    // Any message still waiting once the typing is over is closed, so the
    // test never hangs on one.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *waiting = QApplication::activeModalWidget(); waiting && next == typed.size())
            waiting->close();
    });
    closer.start(500);
    keyboard.start(20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return next == typed.size(); }, 20000));
    settle(800); // a pause in the typing
    closer.stop();

    const QString all = QStringLiteral("hello") + typed;
    EXPECT_TRUE(frame->IsFolderMissing());
    EXPECT_EQ(editor()->GetWindowText(), QStringLiteral("memo\r\n") + all);
    const QStringList kept = backupsHolding((QStringLiteral("memo\r\n") + all).toUtf8());
    ASSERT_EQ(kept.size(), 1);
    // The message still stands, naming the backup (its label may break
    // the path anywhere).
    QStringList standing;
    for (const QDialog *message : frame->findChildren<QDialog *>()) {
        const QLabel *text = message->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        if (message->isVisible() && text)
            standing.append(text->text().remove(QChar(0x200B)));
    }
    EXPECT_EQ(standing, QStringList{LoadString(IDS_TYPING_KEPT_IN_BACKUP).arg(box, kept.first())});
}
