// The window closed over a page edited in the browser (加工する) while the
// program waits for the page's answer to something else, as a close the
// window system brings during a save's reading of the page is handled in
// that wait: the page is written once the wait is over, and the window goes
// without a question. Runs the web engine.

#include "tests/app/PaperRoadFixture.h"

#include "common/CommandIds.h"
#include "editors/CWBParent.h"
#include "editors/IWebBrowser.h"

namespace {

constexpr int kWait = 10000;

class PageEditedAtCloseTest : public PaperRoadFixture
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
};

} // namespace

TEST_F(PageEditedAtCloseTest, ACloseWhileTheProgramWaitsForThePageWritesItOnceTheWaitIsOver)
{
    typeIntoThePage();
    // The close comes while the program waits for a script that takes its
    // time.
    QTimer::singleShot(50, frame.get(), [&] { frame->close(); });
    const std::optional<QVariant> answer = browser()->Evaluate(
        QStringLiteral("(function () { var end = Date.now() + 600; while (Date.now() < end) {} return 1; })()"));
    ASSERT_TRUE(answer && answer->toInt() == 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame->isVisible(); }, kWait));
    EXPECT_EQ(modal.texts, QStringList{});
    EXPECT_TRUE(read(box + "/page.html").contains("<p id=\"p\">one水</p>")) << read(box + "/page.html").constData();
}
