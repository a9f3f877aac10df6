// The trash box emptied on a real frame: its papers go off the window's
// thread behind a progress window with 中止, a stop leaves the rest listed
// and counted, and each page's picture folder goes with its page; a close
// from another program stops it and waits for it; a box still read behind
// the window empties whole.

#include "tests/app/PaperRoadFixture.h"

#include "app/boxes/BoxCommands.h"
#include "app/boxes/BoxSwitch.h"
#include "common/CommandIds.h"
#include "common/FileTime.h"
#include "common/Messages.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/DesktopTrash.h"
#include "platform/FileAttributes.h"
#include "platform/KeyedLabel.h"
#include "platform/ipc/IpcClient.h"
#include "tests/support/TestWait.h"

#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <iostream>

#include <fcntl.h>
#include <unistd.h>

namespace {

class TrashEmptyingTest : public PaperRoadFixture
{
protected:
    // Pictures beside path, as a captured page has them.
    static void pictures(const QString &page, const QByteArray &bytes)
    {
        const QString folder = page.chopped(QFileInfo(page).suffix().size() + 1) + ".files";
        QDir().mkpath(folder);
        TestFiles::writeFile(folder + "/pic.png", bytes);
    }
    // What the trash box's folder holds but the box's own records.
    std::string left() const
    {
        QStringList names = QDir(trash).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll("Arrange.ini");
        names.removeAll("Attachment.ini");
        names.sort();
        return names.join(", ").toStdString();
    }
    // The names in the desktop's trash, each with the path its note gives.
    static QMap<QString, std::string> inDesktopTrash()
    {
        QMap<QString, std::string> byName;
        const QDir info(DesktopTrash::homeTrash() + "/info");
        for (const QString &note : info.entryList({"*.trashinfo"}, QDir::Files)) {
            for (const QByteArray &line : TestFiles::readFile(info.filePath(note)).split('\n')) {
                if (line.startsWith("Path="))
                    byName.insert(note.chopped(10), QByteArray::fromPercentEncoding(line.mid(5)).toStdString());
            }
        }
        return byName;
    }
    // The command is on again once the emptying is over.
    bool emptied() const
    {
        return WaitUntil([this] { return frame->Commands().IsEnabled(ID_EMPTY_TRASH); });
    }
    // The progress window standing over the frame, by what the user reads
    // on its button.
    QDialog *progressWindow() const
    {
        for (QDialog *dialog : frame->findChildren<QDialog *>()) {
            for (const QPushButton *button : dialog->findChildren<QPushButton *>()) {
                if (button->text() == "中止")
                    return dialog;
            }
        }
        return nullptr;
    }
    // count papers in the trash box, every tenth a page with its pictures,
    // with a label the settings keep by creation time and a recent entry on
    // the first paper and the last (keys: their label keys); their names.
    QStringList fill(int count)
    {
        QDir(DesktopTrash::homeTrash()).removeRecursively();
        QStringList names;
        for (int i = 0; i < count; ++i) {
            names.append(QString("紙%1").arg(i, 4, 10, QLatin1Char('0')) + (i % 10 == 0 ? ".html" : ".txt"));
            TestFiles::writeFile(trash + '/' + names.last(), QByteArray::number(i));
            if (i % 10 == 0)
                pictures(trash + '/' + names.last(), QByteArray::number(i));
        }
        for (const QString &name : {names.first(), names.last()}) {
            EXPECT_TRUE(frame->SetLabelByPath(trash + '/' + name, 2));
            keys.insert(name, KeyedLabel::KeyOf(FileTime::toLocal(FileAttributes::creationTime(trash + '/' + name))));
            frame->AddRecent(trash + '/' + name, 2000);
        }
        frame->SelectBox(2, 0, 1, 1, 1);
        return names;
    }
    // Of names, those still in the trash box, once checked that they are
    // papers there with their pictures and nothing else, and that each of
    // the others lies in the desktop's trash beside its note, a page with
    // its pictures.
    QStringList stayedWhole(const QStringList &names) const
    {
        QStringList stayed;
        QStringList expected;
        const QMap<QString, std::string> trashed = inDesktopTrash();
        int notes = 0;
        for (const QString &name : names) {
            const bool page = name.endsWith(".html");
            const QString pictures = name.chopped(5) + ".files";
            if (QFileInfo::exists(trash + '/' + name)) {
                stayed.append(name);
                expected.append(name);
                if (page)
                    expected.append(pictures);
                continue;
            }
            EXPECT_EQ(trashed.value(name), original(name));
            ++notes;
            if (page) {
                EXPECT_EQ(trashed.value(pictures), original(pictures));
                ++notes;
            }
        }
        expected.sort();
        EXPECT_EQ(left(), expected.join(", ").toStdString());
        EXPECT_EQ(trashed.size(), notes);
        return stayed;
    }
    // Whether the label of each of the first and last paper is kept just
    // where the paper stayed.
    void expectLabelsKeptOf(const QStringList &stayed) const
    {
        for (const QString &name : keys.keys()) {
            EXPECT_EQ(__GetProfileInt("LabelForOldWin", keys.value(name), 0), stayed.contains(name) ? 2 : 0)
                << name.toStdString();
        }
    }
    std::string original(const QString &name) const
    {
        return (QFileInfo(trash).canonicalFilePath() + '/' + name).toStdString();
    }

    QMap<QString, QString> keys;
};

} // namespace

TEST_F(TrashEmptyingTest, ManyPapersGoBehindAProgressWindowWhoseStopLeavesTheRestListedAndCounted)
{
    constexpr int kPapers = 1000;
    const QStringList names = fill(kPapers);
    ASSERT_EQ(frame->GetPaperCount(), kPapers);

    modal.NextAnswer(Prompt::Yes);
    frame->RouteCommand(ID_EMPTY_TRASH);
    // The command has returned with the work going on behind the window.
    QPointer<QDialog> window = progressWindow();
    ASSERT_TRUE(window) << "no progress window";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowModality(), Qt::WindowModal);
    EXPECT_EQ(window->windowTitle(), "ゴミ箱を空にする");
    QPointer<QPushButton> stop = window->findChild<QPushButton *>();
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->text(), "中止");
    QPointer<QProgressBar> bar = window->findChild<QProgressBar *>();
    EXPECT_EQ(bar->maximum(), kPapers);
    EXPECT_FALSE(frame->Commands().IsEnabled(ID_EMPTY_TRASH));

    // The count moves as the papers go (the window's thread is free), and
    // the stop comes in their midst.
    ASSERT_TRUE(WaitUntil([&] { return !bar || bar->value() > 0; }));
    if (stop) {
        stop->click();
        EXPECT_FALSE(stop->isEnabled());
    }
    ASSERT_TRUE(emptied());
    EXPECT_TRUE(WaitUntil([&] { return window.isNull(); })) << "the progress window stays";

    const QStringList stayed = stayedWhole(names);
    // The list and the trash box's count are those papers.
    EXPECT_TRUE(WaitUntil([&] { return frame->GetPaperCount() == stayed.size(); }))
        << frame->GetPaperCount() << " listed, " << stayed.size() << " left";
    // Records of what went are forgotten, of what stayed kept.
    expectLabelsKeptOf(stayed);
    frame->LoadRecent();
    QStringList recent;
    for (int i = 0; i < CRecentSet::kEntries; ++i)
        recent.append(frame->RecentName(i));
    for (const QString &name : keys.keys())
        EXPECT_EQ(recent.contains(name), stayed.contains(name)) << name.toStdString();
    std::cout << kPapers - stayed.size() << " of " << kPapers << " papers went before the stop\n";
}

TEST_F(TrashEmptyingTest, AFrameThatGoesMidwayStopsTheWorkWithEveryPaperWholeOnOneSide)
{
    const QStringList names = fill(1000);
    modal.NextAnswer(Prompt::Yes);
    frame->RouteCommand(ID_EMPTY_TRASH);
    ASSERT_TRUE(progressWindow());
    frame.reset();
    expectLabelsKeptOf(stayedWhole(names));
}

TEST_F(TrashEmptyingTest, EachPagesPicturesGoWithItAndThoseWhosePageIsGoneGoToo)
{
    TestFiles::writeFile(trash + "/頁.html", "page");
    pictures(trash + "/頁.html", "pic");
    TestFiles::writeFile(trash + "/a.b.htm", "dotted");
    pictures(trash + "/a.b.htm", "dotted pic");
    TestFiles::writeFile(trash + "/memo.txt", "memo");
    pictures(trash + "/消えた.html", "orphan");

    // The second time the trash box looks empty, but holds pictures still.
    for (const int listed : {3, 0}) {
        SCOPED_TRACE(listed);
        frame->SelectBox(2, 0, 1, 1, 1);
        ASSERT_EQ(frame->GetPaperCount(), listed);
        modal.NextAnswer(Prompt::Yes);
        frame->RouteCommand(ID_EMPTY_TRASH);
        ASSERT_TRUE(emptied());
        EXPECT_EQ(left(), "");
        if (listed > 0)
            pictures(trash + "/後で.html", "orphan later");
    }

    const QMap<QString, std::string> trashed = inDesktopTrash();
    for (const QString name : {"頁.html", "頁.files", "a.b.htm", "a.b.files", "memo.txt", "消えた.files", "後で.files"})
        EXPECT_EQ(trashed.value(name), original(name)) << name.toStdString();
    const QString files = DesktopTrash::homeTrash() + "/files/";
    EXPECT_EQ(TestFiles::readFile(files + "頁.files/pic.png"), "pic");
    EXPECT_EQ(TestFiles::readFile(files + "a.b.files/pic.png"), "dotted pic");
    EXPECT_EQ(TestFiles::readFile(files + "消えた.files/pic.png"), "orphan");
}

TEST_F(TrashEmptyingTest, ACloseFromAnotherProgramStopsTheEmptyingBetweenPapersAndClosesOnceItIsOver)
{
    const QStringList names = fill(1000);
    bool closed = false;
    bool emptyingAtClose = false;
    QObject::connect(frame.get(), &CMainFrame::frameClosed, [&] {
        closed = true;
        emptyingAtClose = frame->BoxCommandsPart().IsEmptyingTrash();
    });
    modal.NextAnswer(Prompt::Yes);
    frame->RouteCommand(ID_EMPTY_TRASH);
    QPointer<QDialog> window = progressWindow();
    ASSERT_TRUE(window) << "no progress window";
    QPointer<QProgressBar> bar = window->findChild<QProgressBar *>();
    ASSERT_TRUE(WaitUntil([&] { return !bar || bar->value() > 0; }));
    // As the capture station's key closes the main window in front.
    ASSERT_TRUE(PostMessage(frame->windowId(), WM_SYSCOMMAND, SC_CLOSE));

    ASSERT_TRUE(WaitUntil([&] { return closed; })) << "the close never came";
    EXPECT_FALSE(emptyingAtClose) << "closed while the papers still went";
    expectLabelsKeptOf(stayedWhole(names));
}

TEST_F(TrashEmptyingTest, ATrashBoxStillReadBehindTheWindowEmptiesWhole)
{
    constexpr int kPapers = BoxSwitch::kManyPapers + 100;
    QDir(DesktopTrash::homeTrash()).removeRecursively();
    for (int i = 0; i < kPapers; ++i) {
        const QByteArray path = QFile::encodeName(trash + QStringLiteral("/紙%1.txt").arg(i, 5, 10, QLatin1Char('0')));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "text", 4), 4);
        ::close(fd);
    }
    // The trash box is read behind the window, and no row of it has come
    // yet as the user answers はい.
    frame->SelectBox(2, 0, 1, 1, 1);
    ASSERT_TRUE(frame->Boxes().ReadsBehind());
    ASSERT_LT(frame->GetPaperCount(), kPapers);
    modal.NextAnswer(Prompt::Yes);
    frame->RouteCommand(ID_EMPTY_TRASH);

    // The window says that the box is read first.
    QPointer<QDialog> window = progressWindow();
    ASSERT_TRUE(window) << "no progress window";
    QStringList texts;
    for (const QLabel *label : window->findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.filter(QStringLiteral("紙を読み込んでいます…")).size() == 1) << texts.join('|').toStdString();
    QPointer<QProgressBar> bar = window->findChild<QProgressBar *>();
    // Then it counts every paper of the box.
    EXPECT_TRUE(WaitUntil([&] { return !bar || bar->maximum() == kPapers; }, 60000))
        << (bar ? bar->maximum() : -1);
    ASSERT_TRUE(WaitUntil([this] { return frame->Commands().IsEnabled(ID_EMPTY_TRASH); }, 60000));

    EXPECT_EQ(left(), "");
    EXPECT_EQ(inDesktopTrash().size(), kPapers);
    EXPECT_TRUE(WaitUntil([&] { return !frame->Boxes().ReadsBehind() && frame->GetPaperCount() == 0; }))
        << frame->GetPaperCount() << " listed";
    EXPECT_EQ(modal.texts, QStringList{LoadString(IDS_ASK_EMPTY_TRASH)});
}
