// A box's folder that goes and comes back by itself while a paper is typed
// (a stick pulled out and put back, a folder renamed away and back by
// another program): every key typed is saved, into the paper's file once
// the folder is back, else into the backup the user was told of, and
// closing the window says where the text is when it is not in its file.

#include "tests/app/PaperRoadFixture.h"
#include "app/boxes/BoxSwitch.h"
#include "app/papers/PaperRoad.h"

#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "panes/CAddressBox.h"
#include "panes/StatusBar.h"
#include "panes/StatusBarDummyParent.h"
#include "platform/ClaimJournal.h"
#include "platform/NoReplaceRename.h"
#include "platform/gui/MessageBeep.h"
#include "store/CTopic.h"
#include "tests/editors/Compositions.h"
#include "tests/support/ReadOnlyStateFolder.h"
#include "tests/support/TestMount.h"

#include <QDialog>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/mount.h>

namespace {

// The box's folder, with a paper, goes away and comes back the way the
// subclass says.
class FolderReturnTest : public PaperRoadFixture
{
protected:
    void SetUp() override
    {
        PaperRoadFixture::SetUp();
        QDir(frame->GetBackupFolder()).removeRecursively();
    }

    void prepare() override
    {
        placeBox();
        write(box + "/memo.txt", "hello");
        write(box + "/other.txt", "another paper");
    }

    // Where the box's folder is, before the frame reads it.
    virtual void placeBox() {}
    // What the notice of the folder's going says, naming the backup: that
    // the folder is not found, where nothing says its drive is gone.
    virtual QString keptNotice(const QString &kept) const
    {
        return LoadString(IDS_TYPING_KEPT_IN_BACKUP).arg(box, kept);
    }
    virtual void takeAway() = 0;
    virtual void putBack() = 0;
    // The box's folder, as another program reaches it while it is away from
    // the box's path.
    virtual QString awayFolder() const = 0;

    // "A" typed and saved, "C" typed, the folder gone, "D" typed: the window
    // keeps the typing in a backup (returned; empty when there is none).
    QString typeWhileTheFolderGoes()
    {
        showAndFocus();
        EXPECT_TRUE(open("memo.txt"));
        editor()->setFocus();
        typeAtEnd("A");
        expireSaveTimer();
        EXPECT_EQ(read(box + "/memo.txt"), "helloA");
        opening = backups();
        typeAtEnd("C");
        takeAway();
        // The folder watch may hear of it or not (a lazy unmount tells it
        // nothing); the pause finds it gone either way.
        if (frame->IsTimerRunning(FrameHost::kAutoSaveTimer))
            expireSaveTimer();
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame->IsFolderMissing(); }, 2000));
        typeAtEnd("D");
        expireSaveTimer();
        const QStringList kept = typingBackups();
        EXPECT_EQ(kept.size(), 1);
        if (kept.size() != 1)
            return {};
        EXPECT_EQ(read(kept.first()), "memo\r\nhelloACD");
        return kept.first();
    }

    // The same under the script: the notice names the backup.
    QString typeWhileTheFolderGoesToldInANotice()
    {
        const QString kept = typeWhileTheFolderGoes();
        EXPECT_EQ(modal.notices, QStringList{keptNotice(kept)});
        return kept;
    }

    // The folder back, "E" typed, a pause.
    void typeAfterTheReturn()
    {
        putBack();
        typeAtEnd("E");
        expireSaveTimer();
        settle(300);
    }

    // The backups made since the paper's opening copy.
    QStringList typingBackups() const
    {
        QStringList made = backups();
        for (const QString &copy : opening)
            made.removeAll(copy);
        return made;
    }

    // The whole road with the real messages: what is typed after the folder
    // is back goes into the paper's file, what the notice said no longer
    // stands, and the typing goes on into the paper, listed again.
    void typingAfterTheReturnGoesIntoThePapersFile()
    {
        script.reset();
        failOnWaitingMessages();
        const QString kept = typeWhileTheFolderGoes();
        ASSERT_FALSE(kept.isEmpty());
        EXPECT_EQ(standing(), QStringList{keptNotice(kept)});

        typeAfterTheReturn();
        EXPECT_EQ(read(box + "/memo.txt"), "helloACDE");
        EXPECT_EQ(editor()->GetWindowText(), "memo\r\nhelloACDE");
        EXPECT_FALSE(frame->IsFolderMissing());
        EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), box + "/memo.txt");
        EXPECT_EQ(standing(), QStringList{});
        // The backup keeps what it held; nothing else is made.
        EXPECT_EQ(typingBackups(), QStringList{kept});
        EXPECT_EQ(QDir(box).entryList(QDir::Files, QDir::Name), (QStringList{"memo.txt", "other.txt"}));

        // Typed on, the paper is saved as any other; the folder watch runs
        // again and sees another program's paper come.
        typeAtEnd("F");
        expireSaveTimer();
        EXPECT_EQ(read(box + "/memo.txt"), "helloACDEF");
        // (The watch passes over what comes while the program saves.)
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->Boxes().m_watch.bSaving == 0; }, 2000));
        write(box + "/new.txt", "a paper another program wrote");
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame->FindPaper("new.txt") >= 0; }, 3000));
        EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), box + "/memo.txt");
        // Closing has nothing to say.
        frame->close();
        EXPECT_EQ(read(box + "/memo.txt"), "helloACDEF");
        EXPECT_EQ(typingBackups(), QStringList{kept});
    }

    // The whole road of a heading changed while the folder goes: it goes
    // between the paper's write and its rename, and the folder watch reads
    // the list. The window keeps the paper, the new heading and what is
    // typed after it in the backup the notice names, and takes typing on;
    // once the folder is back the paper is written under its new name.
    void headingChangedWhileTheFolderGoes()
    {
        ASSERT_NO_FATAL_FAILURE(typeAndSave());
        // Gone once the rename has claimed its name (the later claims are
        // the backup's).
        takeAwayAtClaim(true);
        retypeHeading(u"改名後"_qs);
        expireSaveTimer();
        NoReplaceRename::actWithoutLinks(false);
        ASSERT_EQ(s_taker, nullptr) << "the rename claimed no name";
        frame->Boxes().OnFolderChanged();
        settle(300);
        const QStringList kept = typingBackups();
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(read(kept.first()), u"改名後\r\nhelloA"_qs.toUtf8());
        EXPECT_EQ(modal.notices, QStringList{keptNotice(kept.first())});
        EXPECT_TRUE(frame->IsFolderMissing());

        // The window goes on taking typing, into the same backup.
        typeAtEnd("D");
        expireSaveTimer();
        EXPECT_EQ(editor()->GetWindowText(), u"改名後\r\nhelloAD"_qs);
        EXPECT_EQ(read(kept.first()), u"改名後\r\nhelloAD"_qs.toUtf8());

        // Back, the paper is written under its new heading: the name the
        // pulled rename claimed is taken away again first.
        typeAfterTheReturn();
        const QString named = frame->GetPaperPath(CFileSet::kCurrent);
        EXPECT_TRUE(QRegularExpression(u"^/改名後\\.txt$"_qs).match(named.mid(box.size())).hasMatch())
            << named.toStdString();
        EXPECT_EQ(read(named), "helloADE");
        EXPECT_FALSE(QFileInfo::exists(box + "/memo.txt"));
        EXPECT_EQ(read(box + "/other.txt"), "another paper");
        EXPECT_EQ(QDir(box).entryList(QDir::Files, QDir::Name), (QStringList{"other.txt", u"改名後.txt"_qs}));
        EXPECT_EQ(editor()->GetWindowText(), u"改名後\r\nhelloADE"_qs);
        EXPECT_EQ(typingBackups(), kept);
    }

    // "A" typed into the memo and saved.
    void typeAndSave()
    {
        showAndFocus();
        ASSERT_TRUE(open("memo.txt"));
        editor()->setFocus();
        typeAtEnd("A");
        expireSaveTimer();
        opening = backups();
    }

    // What the window told, in messages and notices.
    QString told() const { return (modal.texts + modal.notices).join('|'); }

    // No paper open, the folder taken away: the box shows its folder's
    // going everywhere it shows it (the status bar's word for a key typed
    // there, which beeps, the address strip's title, the repair's line),
    // in the texts given for the way it went.
    void everyTextOfTheBoxWithoutItsFolderNames(int statusText, int titleText, int repairText)
    {
        frame->Commands().Run(ID_STATUS_BAR);
        StatusBar *bar = frame->StatusParent()->Bar();
        int beeps = 0;
        SetMessageBeepHook([&](UINT) { ++beeps; });
        showAndFocus();
        takeAway();
        frame->Boxes().OnFolderChanged();
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->IsFolderMissing(); }, 2000));
        settle(100);
        editor()->setFocus();
        QTest::keyClick(editor(), Qt::Key_A);
        EXPECT_EQ(beeps, 1);
        EXPECT_EQ(bar->PartText(0), LoadString(statusText));
        SetMessageBeepHook({});

        const CTopic *topic = frame->GetTopic(CFileSet::kCurrent);
        ASSERT_NE(topic, nullptr);
        const auto *strip = frame->findChild<CAddressBox *>();
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->TitleText(), LoadString(titleText).replace("%s", topic->GetCurrentName()));

        // The repair names the drive, and putting it back (or the network
        // folder), and never a folder deleted.
        QStringList shown;
        modal.NextDialog([&](QDialog &dialog) {
            dialog.show();
            for (const QLabel *label : dialog.findChildren<QLabel *>())
                shown.append(label->text());
            dialog.hide();
            return int(QDialog::Rejected);
        });
        frame->Commands().Run(ID_REPAIR_BOX);
        EXPECT_TRUE(shown.contains(LoadString(repairText))) << shown.join('|').toStdString();
        EXPECT_FALSE(shown.join(QString()).contains(QStringLiteral("削除"))) << shown.join('|').toStdString();
    }

    // The box's folder on an exFAT stick of the test's own; none, with why,
    // where none can be mounted.
    std::unique_ptr<TestMount> boxOnStick(QString *why)
    {
        std::unique_ptr<TestMount> stick = TestMount::exfat(why);
        if (stick) {
            box = stick->path() + "/Box";
            QDir().mkpath(box);
        }
        return stick;
    }

    // takeAway() runs once the next rename has claimed its name; seam: met
    // as a file system without RENAME_NOREPLACE and hard links.
    void takeAwayAtClaim(bool seam)
    {
        s_taker = this;
        NoReplaceRename::actWithoutLinks(seam, [] {
            if (FolderReturnTest *taker = std::exchange(s_taker, nullptr))
                taker->takeAway();
        });
    }

    // The opening copy of the paper, made before its first save.
    QStringList opening;
    static inline FolderReturnTest *s_taker = nullptr;
};

// Another program renames the box's folder away and back.
class FolderRenamedBackTest : public FolderReturnTest
{
protected:
    void takeAway() override { rename(box, away); }
    void putBack() override { rename(away, box); }
    QString awayFolder() const override { return away; }

    static void rename(const QString &from, const QString &to)
    {
        ASSERT_EQ(std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
    }

    QString away = data.filePath(QStringLiteral("Away"));
};

// The box's folder is on a stick: inside a bind mount, unmounted lazily
// (umount -l) and mounted again.
class StickPutBackTest : public FolderReturnTest
{
protected:
    void SetUp() override
    {
        FolderReturnTest::SetUp();
        if (!mounted)
            GTEST_SKIP() << "a bind mount is not allowed here: " << refusal;
    }

    void TearDown() override
    {
        frame.reset();
        if (mounted)
            ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
        FolderReturnTest::TearDown();
    }

    void placeBox() override
    {
        QDir().mkpath(stick + "/Box");
        QDir().mkpath(mountPoint);
        mount();
        if (mounted)
            box = mountPoint + "/Box";
    }

    void mount()
    {
        mounted = ::mount(QFile::encodeName(stick).constData(), QFile::encodeName(mountPoint).constData(), nullptr,
                          MS_BIND, nullptr)
            == 0;
        if (!mounted)
            refusal = std::strerror(errno);
    }

    void takeAway() override
    {
        ASSERT_EQ(::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH), 0);
        mounted = false;
        ASSERT_FALSE(QFileInfo::exists(box));
    }

    void putBack() override
    {
        mount();
        ASSERT_TRUE(mounted) << refusal;
    }

    QString awayFolder() const override { return stick + "/Box"; }

    QString stick = data.filePath(QStringLiteral("Stick"));
    QString mountPoint = data.filePath(QStringLiteral("Mount"));
    bool mounted = false;
    std::string refusal;
};

// The box's folder is on a file system of the test's own, which goes away
// and comes back: nothing reaches the folder while it is away.
class BoxOnMountTest : public FolderReturnTest
{
protected:
    explicit BoxOnMountTest(const char *kind) : m_kind(kind) {}

    void SetUp() override
    {
        FolderReturnTest::SetUp();
        if (!mount)
            GTEST_SKIP() << "no " << m_kind << ": " << refusal.toStdString();
    }

    void TearDown() override
    {
        FolderReturnTest::TearDown();
        mount.reset();
    }

    QString awayFolder() const override { return {}; }

    std::unique_ptr<TestMount> mount;
    QString refusal;

private:
    const char *m_kind;
};

// The box's folder is on an exFAT stick, pulled out (its driver killed:
// the mount answers everything with ENOTCONN) and put back (mounted again).
class ExfatStickPulledTest : public BoxOnMountTest
{
protected:
    ExfatStickPulledTest() : BoxOnMountTest("exFAT stick") {}

    void placeBox() override { mount = boxOnStick(&refusal); }

    void takeAway() override
    {
        QString why;
        ASSERT_TRUE(mount->pull(&why)) << why.toStdString();
    }

    void putBack() override
    {
        QString why;
        ASSERT_TRUE(mount->plugInAgain(&why)) << why.toStdString();
    }

    // The folder is not missing: its drive no longer answers.
    QString keptNotice(const QString &kept) const override
    {
        return LoadString(IDS_TYPING_KEPT_DRIVE_GONE).arg(box, kept);
    }
};

// The box's folder is on a share, mounted as the README says, whose server
// goes (a NAS switched off: sshfs answers EIO) and comes back (sshfs
// connects again by itself).
class ShareServerGoneTest : public BoxOnMountTest
{
protected:
    ShareServerGoneTest() : BoxOnMountTest("share") {}

    void placeBox() override
    {
        mount = TestMount::share(&refusal, {"reconnect", "ServerAliveInterval=15", "dir_cache=no"});
        if (mount) {
            box = mount->path() + "/Box";
            QDir().mkpath(box);
        }
    }

    void takeAway() override { mount->stopServing(); }

    void putBack() override
    {
        QString why;
        ASSERT_TRUE(mount->serveAgain(&why)) << why.toStdString();
    }

    // A network folder that cannot be reached, not a drive pulled out.
    QString keptNotice(const QString &kept) const override
    {
        return LoadString(IDS_TYPING_KEPT_SHARE_GONE).arg(box, kept);
    }
};

} // namespace

TEST_F(FolderRenamedBackTest, TypingAfterTheFolderIsBackGoesIntoThePapersFile)
{
    typingAfterTheReturnGoesIntoThePapersFile();
}

TEST_F(StickPutBackTest, TypingAfterTheStickIsBackGoesIntoThePapersFile)
{
    typingAfterTheReturnGoesIntoThePapersFile();
}

TEST_F(FolderRenamedBackTest, ClosingSaysWhereTheTextIsWhenTheFolderStaysAway)
{
    const QString backup = typeWhileTheFolderGoesToldInANotice();
    ASSERT_FALSE(backup.isEmpty());
    typeAtEnd("E");
    frame->close();
    // The last keys are in the backup the notice named, and closing says so
    // in a message the user answers before the window goes.
    EXPECT_EQ(read(backup), "memo\r\nhelloACDE");
    EXPECT_EQ(read(awayFolder() + "/memo.txt"), "helloA");
    EXPECT_EQ(modal.texts.value(modal.texts.size() - 1), LoadString(IDS_UNSAVED_PAPER_KEPT).arg(backup));
    EXPECT_EQ(modal.notices.size(), 1);
}

TEST_F(FolderRenamedBackTest, APaperThatCannotGoBackIntoItsFileKeepsItsBackupWrittenAndClosingSaysWhere)
{
    const QString backup = typeWhileTheFolderGoesToldInANotice();
    ASSERT_FALSE(backup.isEmpty());
    // Meanwhile the paper's file was write-protected.
    ASSERT_TRUE(QFile::setPermissions(awayFolder() + "/memo.txt", QFile::ReadOwner | QFile::ReadGroup));
    typeAfterTheReturn();
    EXPECT_EQ(read(box + "/memo.txt"), "helloA");
    EXPECT_EQ(read(backup), "memo\r\nhelloACDE");
    EXPECT_EQ(modal.notices.value(modal.notices.size() - 1), LoadString(IDS_UNSAVED_PAPER_KEPT).arg(backup));
    // Every pause writes the backup again.
    typeAtEnd("F");
    expireSaveTimer();
    EXPECT_EQ(read(backup), "memo\r\nhelloACDEF");
    EXPECT_EQ(typingBackups(), QStringList{backup});
    const qsizetype told = modal.texts.size();
    frame->close();
    EXPECT_EQ(modal.texts.mid(told), QStringList{LoadString(IDS_UNSAVED_PAPER_KEPT).arg(backup)});
}

TEST_F(FolderRenamedBackTest, AFileAnotherProgramChangedMeanwhileIsKeptBeforeTheTypingIsWrittenOverIt)
{
    const QString backup = typeWhileTheFolderGoesToldInANotice();
    ASSERT_FALSE(backup.isEmpty());
    write(awayFolder() + "/memo.txt", "written elsewhere");
    typeAfterTheReturn();
    EXPECT_EQ(read(box + "/memo.txt"), "helloACDE");
    // The other program's version is in a backup of its own, named.
    QStringList others = typingBackups();
    others.removeAll(backup);
    ASSERT_EQ(others.size(), 1);
    EXPECT_EQ(read(others.first()), "written elsewhere");
    EXPECT_EQ(modal.notices.value(modal.notices.size() - 1),
              LoadString(IDS_CHANGE_ELSEWHERE_KEPT).arg("memo.txt", others.first()));
    EXPECT_EQ(QDir(box).entryList(QDir::Files, QDir::Name), (QStringList{"memo.txt", "other.txt"}));
}

// The pause that finds the folder back comes by itself, while the next word
// may be half composed: the word stays open with the input method, and the
// paper's file gets what was typed before it.
TEST_F(FolderRenamedBackTest, TheWordBeingComposedStaysOpenWhenThePauseFindsTheFolderBack)
{
    ASSERT_FALSE(typeWhileTheFolderGoesToldInANotice().isEmpty());
    putBack();
    typeAtEnd("E");
    compose(editor(), u"ほん"_qs);
    expireSaveTimer();
    settle(300);
    EXPECT_EQ(read(box + "/memo.txt"), "helloACDE");
    EXPECT_EQ(drawnComposition(editor()), u"ほん"_qs);
    EXPECT_EQ(editor()->GetWindowText(), "memo\r\nhelloACDE");
}

TEST_F(FolderRenamedBackTest, AHeadingChangedWhileTheFolderGoesIsKeptAndWrittenUnderItsNameOnceTheFolderIsBack)
{
    headingChangedWhileTheFolderGoes();
}

TEST_F(ExfatStickPulledTest, AHeadingChangedWhileTheStickIsPulledIsKeptAndWrittenUnderItsNameOnceItIsBack)
{
    headingChangedWhileTheFolderGoes();
}

TEST_F(ExfatStickPulledTest, TypingAfterTheStickIsBackGoesIntoThePapersFile)
{
    typingAfterTheReturnGoesIntoThePapersFile();
}

TEST_F(ExfatStickPulledTest, EveryTextOfTheBoxWithoutItsFolderNamesThePulledDrive)
{
    everyTextOfTheBoxWithoutItsFolderNames(IDS_NO_BOX_DRIVE, IDS_FOLDER_UNREACHABLE_TITLE, IDS_REPAIR_DRIVE_GONE);
}

TEST_F(ShareServerGoneTest, EveryTextOfTheBoxWithoutItsFolderNamesTheNetworkFolder)
{
    everyTextOfTheBoxWithoutItsFolderNames(IDS_NO_BOX_SHARE, IDS_FOLDER_SHARE_UNREACHABLE_TITLE,
                                           IDS_REPAIR_SHARE_GONE);
}

TEST_F(ShareServerGoneTest, TypingAfterTheServerIsBackGoesIntoThePapersFile)
{
    typingAfterTheReturnGoesIntoThePapersFile();
}

namespace {

// A heading's rename fails once its name is claimed, while the box's folder
// still looks there: on a folder met as a file system without
// RENAME_NOREPLACE and hard links, made immutable (EPERM) at that moment,
// or on an exFAT stick pulled out then (for a moment the kernel still shows
// the folder it had seen). The folder writes again later.
class RenameFailingAfterItsClaimTest : public FolderReturnTest, public ::testing::WithParamInterface<bool>
{
protected:
    bool onStick() const { return GetParam(); }

    void placeBox() override
    {
        NoReplaceRename::actWithoutLinks(!onStick());
        if (onStick())
            stick = boxOnStick(&refusal);
    }

    void SetUp() override
    {
        FolderReturnTest::SetUp();
        if (onStick() && !stick)
            GTEST_SKIP() << "no exFAT stick: " << refusal.toStdString();
    }

    void TearDown() override
    {
        putBack();
        FolderReturnTest::TearDown();
        NoReplaceRename::actWithoutLinks(false);
        stick.reset();
    }

    void takeAway() override { refused = onStick() ? stick->pullWithoutWaiting() : chattr("+i"); }

    void putBack() override
    {
        if (!std::exchange(refused, false))
            return;
        QString why;
        if (onStick())
            EXPECT_TRUE(stick->plugInAgain(&why)) << why.toStdString();
        else
            EXPECT_TRUE(chattr("-i"));
    }

    QString awayFolder() const override { return {}; }

    bool chattr(const char *flag) const
    {
        const QString tool = QStandardPaths::findExecutable("chattr", {"/usr/bin", "/bin", "/usr/sbin", "/sbin"});
        return !tool.isEmpty() && QProcess::execute(tool, {QString::fromLatin1(flag), box}) == 0;
    }

    QStringList journal() const
    {
        return QDir(QFile::decodeName(ClaimJournal::folder())).entryList(QDir::Files | QDir::Hidden);
    }

    std::unique_ptr<TestMount> stick;
    QString refusal;
    bool refused = false;
};

} // namespace

TEST_P(RenameFailingAfterItsClaimTest, TheNewHeadingAndTheTypingAreKeptAndThePaperTakesItsNameOnceTheDriveWritesAgain)
{
    const QStringList journalled = journal(); // by earlier tests
    ASSERT_NO_FATAL_FAILURE(typeAndSave());
    takeAwayAtClaim(!onStick());
    retypeHeading(u"改名後"_qs);
    expireSaveTimer();
    NoReplaceRename::actWithoutLinks(!onStick());
    ASSERT_TRUE(refused) << "the rename claimed no name";

    // The window keeps the paper, its new heading and the text, and so
    // does the backup the message names.
    const QStringList kept = typingBackups();
    ASSERT_EQ(kept.size(), 1) << told().toStdString();
    EXPECT_EQ(read(kept.first()), u"改名後\r\nhelloA"_qs.toUtf8());
    // Why: the rename failed, or (once the kernel no longer shows the
    // pulled stick's folder) the drive is gone.
    EXPECT_TRUE(told().contains(kept.first())) << told().toStdString();
    EXPECT_EQ(editor()->GetWindowText(), u"改名後\r\nhelloA"_qs);

    // Typing goes on, into the window and the backup.
    typeAtEnd("D");
    expireSaveTimer();
    settle(300);
    EXPECT_TRUE(editor()->isEnabled());
    EXPECT_EQ(editor()->GetWindowText(), u"改名後\r\nhelloAD"_qs);
    EXPECT_EQ(read(kept.first()), u"改名後\r\nhelloAD"_qs.toUtf8());

    // The drive writes again: the paper takes the name its heading gives,
    // and the claim that stood in its way goes.
    typeAfterTheReturn();
    EXPECT_EQ(QDir(box).entryList(QDir::Files, QDir::Name), (QStringList{"other.txt", u"改名後.txt"_qs}));
    EXPECT_EQ(read(box + u"/改名後.txt"_qs), "helloADE");
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), box + u"/改名後.txt"_qs);
    EXPECT_EQ(editor()->GetWindowText(), u"改名後\r\nhelloADE"_qs);
    EXPECT_EQ(journal(), journalled);
}

// (On the seam the home disk, where the backups go, would need claims too.)
TEST_F(ExfatStickPulledTest, ARenameWhoseClaimCannotBeJournalledIsRefusedWithItsCauseAndTheTypingKept)
{
    ASSERT_NO_FATAL_FAILURE(typeAndSave());
    {
        ReadOnlyStateFolder state;
        if (!state.made())
            GTEST_SKIP() << "no read-only state folder: " << state.why().toStdString();
        retypeHeading(u"改名後"_qs);
        expireSaveTimer();
        EXPECT_TRUE(told().contains(LoadString(IDS_RENAME_FAILED) + '\n'
                                    + LoadString(IDS_CAUSE_NO_CLAIM_RECORD)
                                          .arg(QFile::decodeName(ClaimJournal::folder()), LoadString(IDS_CAUSE_READ_ONLY))))
            << told().toStdString();
        // Nothing was claimed; the typing is in the window and a backup.
        EXPECT_EQ(QDir(box).entryList(QDir::Files, QDir::Name), (QStringList{"memo.txt", "other.txt"}));
        const QStringList kept = typingBackups();
        ASSERT_EQ(kept.size(), 1) << told().toStdString();
        EXPECT_EQ(read(kept.first()), u"改名後\r\nhelloA"_qs.toUtf8());
        typeAtEnd("D");
        expireSaveTimer();
        EXPECT_EQ(editor()->GetWindowText(), u"改名後\r\nhelloAD"_qs);
    }
    // The state folder writes again: the next pause names the paper.
    typeAtEnd("E");
    expireSaveTimer();
    settle(300);
    EXPECT_EQ(QDir(box).entryList(QDir::Files, QDir::Name), (QStringList{"other.txt", u"改名後.txt"_qs}));
    EXPECT_EQ(read(box + u"/改名後.txt"_qs), "helloADE");
}

INSTANTIATE_TEST_SUITE_P(Drives, RenameFailingAfterItsClaimTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "ExfatStick" : "WithoutLinks";
                         });
