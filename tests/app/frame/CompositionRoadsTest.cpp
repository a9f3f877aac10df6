// A word the input method has composed (converted, not yet confirmed) goes
// into the paper it was typed in, and is saved with it, on every road that
// closes the window, shows another paper or view, or moves the caret by a
// command or a press in the text or the line margin; it never lands in
// another paper, what the road selected keeps its text, and nothing of it
// stays drawn.
// The composition comes as the input method sends it (QInputMethodEvent),
// with no input method module behind it, or with a stand-in module of each
// convention Qt's modules follow: the word goes in once under every one.

#include "tests/app/PaperRoadFixture.h"
#include "tests/editors/Compositions.h"

#include "app/frame/StartupCommand.h"
#include "common/CommandIds.h"
#include "common/FileTime.h"
#include "common/Messages.h"
#include "panes/CMenuBox.h"
#include "panes/CPageSlideBox.h"
#include "panes/CRankBox.h"
#include "panes/CTopicBox.h"
#include "platform/FileAttributes.h"
#include "platform/ipc/WindowMessageEvent.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QSignalSpy>

#include <functional>
#include <map>
#include <optional>
#include <tuple>

namespace {

const QString kWord = QStringLiteral("終わり");

// The roads' test runs each road without a module and under each convention.
const std::map<std::string, std::optional<FakeInputMethod::Convention>> kModules = {
    {"NoModule", std::nullopt},
    {"CommitOnCommit", FakeInputMethod::CommitOnCommit},
    {"CommitOnReset", FakeInputMethod::CommitOnReset},
    {"LateCommitOnReset", FakeInputMethod::LateCommitOnReset},
    {"CommitThenLateCopy", FakeInputMethod::CommitOnCommitThenLateCopy},
};

// Composes kWord in the editor: as an input method sends it without a
// module, or through a stand-in module of the convention, the editor having
// the keyboard.
class CompositionFixture : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        write(box + "/B.txt", QStringLiteral("Bの本文").toUtf8());
        write(box + "/今日の予定.txt", QStringLiteral("本文").toUtf8());
        write(box + "/page.html",
              "<html><head><meta charset=\"utf-8\"><title>p</title></head><body><p>one</p></body></html>");
        // Made in this order, an hour apart: 今日の予定 has a paper before
        // it in the list, newest first.
        int hours = 3;
        for (const char *name : {"B.txt", "今日の予定.txt", "page.html"})
            ASSERT_TRUE(FileAttributes::setCreationTime(box + '/' + QString::fromUtf8(name),
                                                        FileTime::fromDateTime(now.addSecs(-3600 * hours--))));
    }

    // The trash's tab clicked.
    void clickTrashTab()
    {
        CTopicBox *tabs = frame->TabStrip();
        tabs->resize(50, 400);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->GetTrayRect(2, TRUE, FALSE).center());
        ASSERT_EQ(frame->CFolderSet::GetCurSel(), 2);
    }

    // A press in the line margin beside a line of the editor, and its
    // release: the line is selected.
    void pressMargin(int line)
    {
        int left, top;
        editor()->GetMargins(&left, &top);
        const QPoint beside(left / 2, editor()->PosFromChar(editor()->LineIndex(line)).y() + 3);
        QTest::mouseClick(editor(), Qt::LeftButton, {}, beside);
        int start, end;
        editor()->GetSel(start, end);
        ASSERT_EQ(start, editor()->LineIndex(line));
    }

    void composeThrough(std::optional<FakeInputMethod::Convention> convention, std::optional<FakeInputMethod> &method)
    {
        if (!convention) {
            compose(editor(), kWord);
            return;
        }
        method.emplace(*convention);
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        editor()->setFocus();
        ASSERT_EQ(QGuiApplication::focusObject(), editor());
        method->compose(kWord);
    }
};

class CompositionRoadsTest : public CompositionFixture,
                             public ::testing::WithParamInterface<std::tuple<const char *, const char *>>
{
};

} // namespace

TEST_P(CompositionRoadsTest, TheComposedWordGoesIntoThePaperItWasTypedIn)
{
    const QString today = box + "/今日の予定.txt";
    struct Road
    {
        QString paper; // where the word is typed, at the end
        int mode;      // the view it is typed in (-1: the paper's own)
        std::function<void()> go;
        bool lineNumbers = false;
        QString selected; // what the road leaves selected, where it selects
    };
    const std::map<std::string, Road> roads = {
        {"Closing", {today, -1, [this] { frame->close(); }}},
        {"BoxTab", {today, -1, [this] { clickTrashTab(); }}},
        {"NewPaperKey", {today, -1, [this] { frame->RouteCommand(ID_NEW_PAPER); }}},
        {"NewPaperButton",
         {today, -1,
          [this] {
              QTest::mouseClick(frame->Panes().menuBox, Qt::LeftButton, {}, CMenuBox::ButtonRect(0).center());
              ASSERT_TRUE(frame->IsNewPaper());
          }}},
        {"HandOverOfAPath",
         {today, -1,
          [this] {
              __WriteProfileString("Setting", "TempOpenPath", box + "/B.txt");
              SendWindowMessage(frame.get(), WM_VOPA_SHOWMODE, StartupCommand::OpenFile, 0);
              ASSERT_EQ(frame->GetPaperPath(CFileSet::kCurrent), box + "/B.txt");
          }}},
        {"BackToThePreviousPaper",
         {today, -1,
          [this] {
              const int from = frame->CFileSet::GetCurSel();
              ASSERT_GT(from, 0);
              frame->RouteCommand(ID_PREVIOUS_PAPER);
              ASSERT_EQ(frame->CFileSet::GetCurSel(), from - 1);
          }}},
        {"SourceToView",
         {box + "/page.html", 2,
          [this] {
              frame->RouteCommand(ID_VIEW_MODE_VIEW);
              ASSERT_EQ(frame->GetViewMode(), 0);
          }}},
        {"SelectHeading", {today, -1, [this] { QTest::keyClick(editor(), Qt::Key_S, Qt::ControlModifier); }}},
        {"ClickOnTheHeading",
         {today, -1,
          [this] {
              const QPoint heading = editor()->PosFromChar(2) - editor()->viewport()->geometry().topLeft();
              QTest::mouseClick(editor()->viewport(), Qt::LeftButton, {}, heading + QPoint(1, 3));
              int start, end;
              editor()->GetSel(start, end);
              ASSERT_EQ(start, 2);
          }}},
        // The line the word is typed in, or the heading, selected whole: it
        // keeps its text, the word put in first where it was composed.
        {"MarginBesideTheHeading", {today, -1, [this] { pressMargin(0); }, false, QStringLiteral("今日の予定\r\n")}},
        {"MarginBesideTheHeadingWithLineNumbers",
         {today, -1, [this] { pressMargin(0); }, true, QStringLiteral("今日の予定\r\n")}},
        {"MarginBesideTheLine", {today, -1, [this] { pressMargin(1); }, false, QStringLiteral("本文") + kWord}},
        {"MarginBesideTheLineWithLineNumbers",
         {today, -1, [this] { pressMargin(1); }, true, QStringLiteral("本文") + kWord}},
    };
    const Road &road = roads.at(std::get<0>(GetParam()));
    const std::optional<FakeInputMethod::Convention> convention = kModules.at(std::get<1>(GetParam()));
    frame->show();
    frame->SetNextViewMode(road.mode);
    ASSERT_TRUE(open(QFileInfo(road.paper).fileName()));
    editor()->SetShowLineNumbers(road.lineNumbers);
    editor()->UpdateMargins(TRUE);
    editor()->SetSel(-1, -1, FALSE);
    std::optional<FakeInputMethod> method;
    composeThrough(convention, method);
    ASSERT_EQ(drawnComposition(editor()), kWord);

    road.go();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !filesHolding(data.path(), kWord).isEmpty(); }, 3000));
    settle(400);
    EXPECT_EQ(filesHolding(data.path(), kWord), QStringList{road.paper});
    EXPECT_TRUE(QString::fromUtf8(read(road.paper)).endsWith(kWord)) << read(road.paper).constData();
    EXPECT_EQ(drawnComposition(editor()), QString());
    EXPECT_EQ(QString::fromUtf8(read(road.paper)).count(kWord), 1) << read(road.paper).constData();
    if (!road.selected.isEmpty())
        EXPECT_EQ(editor()->GetSelectedText(), road.selected);
    // Nor is it in the paper shown now, not yet saved, where that is another.
    if (frame->GetPaperPath(CFileSet::kCurrent) != road.paper)
        EXPECT_FALSE(editor()->GetWindowText().contains(kWord)) << editor()->GetWindowText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Roads, CompositionRoadsTest,
                         ::testing::Combine(::testing::Values("Closing", "BoxTab", "NewPaperKey", "NewPaperButton",
                                                              "HandOverOfAPath", "BackToThePreviousPaper",
                                                              "SourceToView", "SelectHeading", "ClickOnTheHeading",
                                                              "MarginBesideTheHeading",
                                                              "MarginBesideTheHeadingWithLineNumbers",
                                                              "MarginBesideTheLine",
                                                              "MarginBesideTheLineWithLineNumbers"),
                                            ::testing::Values("NoModule", "CommitOnCommit", "CommitOnReset",
                                                              "LateCommitOnReset", "CommitThenLateCopy")),
                         [](const ::testing::TestParamInfo<std::tuple<const char *, const char *>> &info) {
                             return std::string(std::get<0>(info.param)) + '_' + std::get<1>(info.param);
                         });

// The pause that names a new paper gives the keyboard to the paper's view
// without taking it from the editor first: a change of the keyboard's owner
// would have the input method commit the word still being typed, cut short.
TEST_F(CompositionRoadsTest, NamingANewPaperLeavesTheWordBeingComposedOpen)
{
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    frame->NewPaper(TRUE, TRUE);
    ASSERT_TRUE(editor()->hasFocus());
    editor()->TypeText(QStringLiteral("予定\r\n"));
    compose(editor(), QStringLiteral("ほんぶ"));
    QSignalSpy keyboardMoves(qApp, &QApplication::focusChanged);
    expireSaveTimer();
    settle(400);
    ASSERT_TRUE(QFileInfo::exists(box + "/予定.txt"));
    EXPECT_EQ(keyboardMoves.count(), 0);
    EXPECT_TRUE(editor()->hasFocus());
    EXPECT_EQ(drawnComposition(editor()), QStringLiteral("ほんぶ"));
}

namespace {

class ModuleConventionTest : public CompositionFixture, public ::testing::WithParamInterface<const char *>
{
protected:
    void TearDown() override
    {
        method.reset();
        CompositionFixture::TearDown();
    }

    // The window shown, 今日の予定 open, and kWord composed at its end under
    // the test's convention.
    void composeAtTheEnd()
    {
        frame->show();
        ASSERT_TRUE(open(QStringLiteral("今日の予定.txt")));
        editor()->SetSel(-1, -1, FALSE);
        composeThrough(kModules.at(GetParam()), method);
    }

    std::optional<FakeInputMethod> method;
};

} // namespace

// A new paper's heading names its file as the word is put in once: the box
// holds the paper named after the word, and none after it twice.
TEST_P(ModuleConventionTest, ANewPapersHeadingComposedNamesItsFileOnce)
{
    frame->show();
    frame->NewPaper(TRUE, TRUE);
    composeThrough(kModules.at(GetParam()), method);
    ASSERT_NO_FATAL_FAILURE(clickTrashTab());
    settle(400);
    EXPECT_EQ(QDir(box).entryList(QDir::Files).filter(kWord), QStringList{kWord + ".txt"});
    EXPECT_EQ(drawnComposition(editor()), QString());
    // The trash's paper shown now, not yet saved, has none of it.
    EXPECT_FALSE(editor()->GetWindowText().contains(kWord)) << editor()->GetWindowText().toStdString();
}

// The importance filter's list takes the keyboard as it opens: the word
// being composed goes into the paper once before, under every convention
// (a module's own commit as the keyboard moves may come too late, into the
// list).
TEST_P(ModuleConventionTest, TheImportanceFiltersListOpensWithTheComposedWordKept)
{
    ASSERT_NO_FATAL_FAILURE(composeAtTheEnd());
    CRankBox *strip = frame->Strip();
    QTest::mousePress(strip, Qt::LeftButton, {}, strip->LabelFilter()->geometry().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->LabelFilter()->view()->isVisible(); }, 3000));
    settle();
    strip->LabelFilter()->hidePopup();
    settle();
    const QString text = editor()->GetWindowText();
    EXPECT_TRUE(text.endsWith(QStringLiteral("本文") + kWord)) << text.toStdString();
    EXPECT_EQ(text.count(kWord), 1) << text.toStdString();
    EXPECT_EQ(drawnComposition(editor()), QString());
}

// A word typed again right after the program put it in comes with a
// composition of its own, and goes in again, under every convention: only a
// copy with no composition before it is the input method's late one.
TEST_P(ModuleConventionTest, TheSameWordTypedAgainGoesInAgain)
{
    ASSERT_NO_FATAL_FAILURE(composeAtTheEnd());
    // As a command does before it runs; a late copy comes meanwhile.
    editor()->CommitComposition();
    settle();
    compose(editor(), kWord);
    QInputMethodEvent commit;
    commit.setCommitString(kWord);
    QCoreApplication::sendEvent(editor(), &commit);
    const QString text = editor()->GetWindowText();
    EXPECT_TRUE(text.endsWith(QStringLiteral("本文") + kWord + kWord)) << text.toStdString();
    EXPECT_EQ(drawnComposition(editor()), QString());
}

// The same word brought later with no composition of its own (a symbol
// picker, the input method's clipboard history, an on-screen keyboard) goes
// in, under every convention: only a copy right after the program's own
// commit is the input method's late one.
TEST_P(ModuleConventionTest, TheSameWordCommittedLaterGoesIn)
{
    ASSERT_NO_FATAL_FAILURE(composeAtTheEnd());
    ASSERT_NO_FATAL_FAILURE(clickTrashTab());
    QTest::qWait(InputMethodCommit::kLateCopyMs * 5);
    QInputMethodEvent commit;
    commit.setCommitString(kWord);
    QCoreApplication::sendEvent(editor(), &commit);
    // At the end of the trash's new paper, now shown; the paper it was
    // composed in holds it once.
    EXPECT_TRUE(editor()->GetWindowText().endsWith(kWord)) << editor()->GetWindowText().toStdString();
    EXPECT_EQ(QString::fromUtf8(read(box + "/今日の予定.txt")), QStringLiteral("本文") + kWord);
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleConventionTest,
                         ::testing::Values("NoModule", "CommitOnCommit", "CommitOnReset", "LateCommitOnReset",
                                           "CommitThenLateCopy"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });
