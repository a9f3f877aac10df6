// A page edited in the browser (加工する) left while the program waits for
// the page's answer to something else, as a close the window system brings,
// or a paper another start hands over, during a save's reading of the page
// is handled in that wait. The close waits for the wait to end and writes
// the page; a hand-over, which cannot read the page then, lets the user stay
// and never calls that a full disk. Runs the web engine.

#include "tests/app/PaperRoadFixture.h"

#include "common/CommandIds.h"
#include "editors/CWBParent.h"
#include "editors/IWebBrowser.h"
#include "app/frame/StartupCommand.h"
#include "common/Messages.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/ipc/WindowMessageEvent.h"

namespace {

constexpr int kWait = 10000;

class PageLeftDuringAWaitTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        write(box + "/page.html",
              "<html><head><meta charset=\"utf-8\"><title>p</title></head><body><p id=\"p\">one</p></body></html>");
    }

    IWebBrowser *browser() const { return frame->MainHost()->GetBrowser(); }

    // The page open in 加工する, a word typed at the end of its paragraph.
    void typeIntoThePage()
    {
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        frame->SetNextViewMode(0);
        ASSERT_TRUE(open("page.html"));
        frame->RouteCommand(ID_VIEW_MODE_PROCESS);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                IWebBrowser *view = browser();
                return view && view->GetReadyState() == IWebBrowser::READYSTATE_COMPLETE && view->IsDesignMode();
            },
            kWait));
        browser()->Evaluate(QStringLiteral("(function () { var p = document.getElementById('p');"
                                           "  var r = document.createRange(); r.selectNodeContents(p); r.collapse(false);"
                                           "  var s = window.getSelection(); s.removeAllRanges(); s.addRange(r);"
                                           "  document.execCommand('insertText', false, '水'); })()"));
        ASSERT_TRUE(browser()->IsModified());
    }

    // Runs f while the program waits for a script that takes its time.
    void duringAWait(const std::function<void()> &f)
    {
        QTimer::singleShot(50, frame.get(), f);
        const std::optional<QVariant> answer = browser()->Evaluate(
            QStringLiteral("(function () { var end = Date.now() + 600; while (Date.now() < end) {} return 1; })()"));
        ASSERT_TRUE(answer && answer->toInt() == 1);
    }
};

} // namespace

TEST_F(PageLeftDuringAWaitTest, ACloseWhileTheProgramWaitsForThePageWritesItOnceTheWaitIsOver)
{
    typeIntoThePage();
    duringAWait([&] { frame->close(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame->isVisible(); }, kWait));
    EXPECT_EQ(modal.texts, QStringList{});
    EXPECT_TRUE(read(box + "/page.html").contains("<p id=\"p\">one水</p>")) << read(box + "/page.html").constData();
}

TEST_F(PageLeftDuringAWaitTest, AHandOverWhileTheProgramWaitsLetsTheUserStayWithoutSpeakingOfAFullDisk)
{
    write(box + "/other.txt", "another paper");
    typeIntoThePage();
    // The user stays.
    modal.NextAnswer(Prompt::No);
    duringAWait([&] {
        __WriteProfileString(QStringLiteral("Setting"), QStringLiteral("TempOpenPath"), box + "/other.txt");
        SendWindowMessage(frame.get(), WM_VOPA_SHOWMODE, StartupCommand::OpenFile, 0);
    });
    ASSERT_EQ(modal.texts.size(), 1);
    EXPECT_FALSE(modal.texts[0].contains(LoadString(IDS_CAUSE_NO_SPACE))) << modal.texts[0].toStdString();
    EXPECT_FALSE(modal.texts[0].contains("空き容量")) << modal.texts[0].toStdString();
    EXPECT_EQ(frame->GetPaperFileName(CFileSet::kCurrent), "page.html");
    EXPECT_TRUE(browser()->Evaluate(QStringLiteral("document.body.innerText"))->toString().contains("one水"));
}
