// The HTML editing commands with the real web engine: they reach the page
// through the bridge (the page's own scripts stay off) and what they did is
// saved to disk.

#include "editors/CWBParent.h"
#include "editors/IWebBrowser.h"
#include "editors/HtmlEditMarkup.h"
#include "editors/HtmlPapers.h"
#include "editors/IHtmlEditing.h"
#include "platform/AtomicFile.h"
#include "tests/editors/FakeBrowserFrame.h"
#include "tests/support/TestFiles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kWait = 10000;

QVariant evaluate(IWebBrowser *browser, const QString &script)
{
    return browser->Evaluate(script).value_or(QVariant(QStringLiteral("<no answer>")));
}

// Selects characters [from, to) of the paragraph's text.
void select(IWebBrowser *browser, int from, int to)
{
    evaluate(browser, QStringLiteral("(function () {"
                                     "  var t = document.getElementById('p').firstChild;"
                                     "  var r = document.createRange(); r.setStart(t, %1); r.setEnd(t, %2);"
                                     "  var s = window.getSelection(); s.removeAllRanges(); s.addRange(r);"
                                     "  return s.toString(); })()")
                          .arg(from)
                          .arg(to));
}

// An HTML paper shown in the browser and edited there.
struct EditedPage
{
    // Writes source as the paper in charset and opens it; the browser ends
    // in design mode.
    void open(const QString &source, const QString &charset)
    {
        path = dir.filePath("page.html");
        ASSERT_TRUE(AtomicFile::write(path, source.toUtf8()));
        frame.openPath = path;
        frame.openCharset = frame.currentCharset = charset;
        frame.viewMode = 1;
        frame.htmlEdit = true;
        frame.editorText = "page.html\r\n" + source;
        frame.host->show();
        papers.ShowFileInBrowser(path);
        browser = frame.host->GetBrowser();
        ASSERT_NE(browser, nullptr);
        QSignalSpy complete(browser, &IWebBrowser::DocumentComplete);
        ASSERT_TRUE(complete.wait(kWait));
        ASSERT_TRUE(QTest::qWaitFor([&] { return browser->IsDesignMode(); }, kWait));
        html = browser->Editing();
    }

    QTemporaryDir dir;
    QString path;
    FakeBrowserFrame frame;
    HtmlPapers papers{&frame};
    IWebBrowser *browser = nullptr;
    IHtmlEditing *html = nullptr;
};

} // namespace

TEST(HtmlEditing, CommandsChangeThePageAndTheChangeIsSaved)
{
    EditedPage edited;
    ASSERT_NO_FATAL_FAILURE(edited.open(QStringLiteral(
        "<html><head><title>t</title><meta charset=\"utf-8\"></head>"
        "<body><p id=\"p\">one two three</p><p id=\"end\">end</p></body></html>"), "utf-8"));
    const QString &path = edited.path;
    HtmlPapers &papers = edited.papers;
    IWebBrowser *browser = edited.browser;
    IHtmlEditing *html = edited.html;

    // The states are read in the background.
    select(browser, 4, 7);
    ASSERT_TRUE(QTest::qWaitFor([&] { return html->QueryCommand("Bold").enabled; }, kWait));
    EXPECT_FALSE(html->QueryCommand("Bold").checked);
    EXPECT_TRUE(html->ExecCommand("Bold", {}, true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return html->QueryCommand("Bold").checked; }, kWait));
    EXPECT_EQ(evaluate(browser, "document.getElementById('p').innerHTML").toString(), "one <b>two</b> three");
    EXPECT_EQ(html->SelectionHtml().value_or(QString()), "two");

    // A link around the selection; its address stays one attribute.
    EXPECT_TRUE(html->PasteHtml(HtmlEditMarkup::LinkHtml("http://x/?q=\"><script>", *html->SelectionHtml())));

    // One size larger than the page's.
    select(browser, 0, 3);
    const std::optional<int> size = HtmlEditMarkup::FontSizeStep(html->QueryValue("FontSize").value_or(""), true);
    ASSERT_EQ(size, 4);
    EXPECT_TRUE(html->ExecCommand("FontSize", QString::number(*size)));

    // A marker leaves the caret after what it painted.
    evaluate(browser, "(function () { var t = document.getElementById('end').firstChild;"
                      "  var r = document.createRange(); r.selectNodeContents(t);"
                      "  var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); })()");
    EXPECT_TRUE(html->ExecCommand("BackColor", "#ffff00", true));
    EXPECT_TRUE(html->CollapseSelection());
    EXPECT_FALSE(html->CollapseSelection());
    // A table with a caption that is text, at the caret.
    html->PasteHtml(HtmlEditMarkup::TableHtml(2, 1, 1, 0, false, "<i>cap</i>"));
    EXPECT_TRUE(html->ExecCommand("BackGroundColor", "#C8F2D3", true));
    // The page's own scripts never ran: there were none to run, and a
    // command's value cannot become one.
    EXPECT_EQ(evaluate(browser, "document.scripts.length").toInt(), 0);

    EXPECT_TRUE(browser->IsModified());
    EXPECT_EQ(papers.SaveCurrentPaper(), 1);
    const QString saved = QString::fromUtf8(TestFiles::readFile(path));
    EXPECT_TRUE(saved.contains("<a href=\"http://x/?q=&quot;><script> \">two</a>")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("<font size=\"4\">one</font>")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("background-color: rgb(255, 255, 0)")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("<caption> &lt;i&gt;cap&lt;/i&gt; </caption>")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("bgcolor=\"#C8F2D3\"", Qt::CaseInsensitive)) << saved.toStdString();
}

// Text another program pasted, holding a NUL: the engine takes it in, and
// the page is written with U+FFFD there (a reference where the page's code
// lacks it), never with a zero byte, which would make the file data.
TEST(HtmlEditing, APastedNulIsWrittenAsTheReplacementCharacterNeverAsAZeroByte)
{
    const struct {
        const char *charset;
        QByteArray written; // where the NUL was
    } cases[] = {
        {"utf-8", "a\xef\xbf\xbd" "b"},
        {"shift_jis", "a&#65533;b"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.charset);
        EditedPage edited;
        ASSERT_NO_FATAL_FAILURE(edited.open(QStringLiteral("<html><head><title>t</title><meta charset=\"%1\"></head>"
                                                           "<body><p id=\"p\">one two three</p></body></html>")
                                                .arg(c.charset),
                                            c.charset));
        IWebBrowser *browser = edited.browser;
        IHtmlEditing *html = edited.html;

        select(browser, 3, 3);
        auto *data = new QMimeData;
        data->setData("text/plain", QByteArray("a\0b", 3));
        QGuiApplication::clipboard()->setMimeData(data);
        ASSERT_TRUE(QTest::qWaitFor([&] { return html->IsPageCommandEnabled(IHtmlEditing::Paste); }, kWait));
        html->RunPageCommand(IHtmlEditing::Paste);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return evaluate(browser, "document.getElementById('p').textContent").toString().size() > 13; },
            kWait));
        EXPECT_EQ(edited.papers.SaveCurrentPaper(), 1);
        const QByteArray saved = TestFiles::readFile(edited.path);
        EXPECT_FALSE(saved.contains('\0')) << saved.toHex(' ').toStdString();
        EXPECT_TRUE(saved.contains("one" + c.written + " two three")) << saved.toStdString();
    }
}
