// A page edited in the browser (加工する) is written back in its own line
// breaks: the web engine hands its page back with LF, and a CR LF page must
// still end every line in CR LF, with no line added to its head, and show one
// line per line as source (原文). Runs the web engine.

#include "tests/app/PaperRoadFixture.h"

#include "common/CommandIds.h"
#include "editors/CWBParent.h"
#include "editors/IHtmlEditing.h"
#include "editors/IWebBrowser.h"
#include "store/codec/CTextCodeConverter.h"

namespace {

constexpr int kWait = 10000;

// A recipe page; %1 is its declared code. Its lines end in CR LF.
const QString kRecipe = QStringLiteral("<!DOCTYPE html>\r\n"
                                       "<html>\r\n"
                                       "<head>\r\n"
                                       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=%1\">\r\n"
                                       "<title>カレーの作り方</title>\r\n"
                                       "</head>\r\n"
                                       "<body>\r\n"
                                       "<h1>カレー</h1>\r\n"
                                       "<p id=\"p\">玉ねぎを炒める。</p>\r\n"
                                       "<ul>\r\n"
                                       "<li>人参</li>\r\n"
                                       "<li>じゃがいも</li>\r\n"
                                       "</ul>\r\n"
                                       "</body>\r\n"
                                       "</html>\r\n");

QByteArray encoded(const QString &code, const QString &text)
{
    CTextCodeConverter converter;
    QByteArray bytes;
    EXPECT_TRUE(converter.ConvertToCharset(code, text, bytes));
    return bytes;
}

// From "<head>" through "</head>", its line breaks shown.
QString headOf(const QByteArray &page)
{
    const qsizetype start = page.indexOf("<head>");
    const qsizetype end = page.indexOf("</head>");
    const QByteArray head = start < 0 || end < 0 ? QByteArray() : page.mid(start, end + 7 - start);
    return QString::fromLatin1(head).replace(u'\r', QLatin1String("\\r")).replace(u'\n', QLatin1String("\\n"));
}

// How many line breaks of each kind the bytes hold.
struct Breaks
{
    qsizetype crLf = 0, lf = 0, cr = 0;
    friend bool operator==(const Breaks &, const Breaks &) = default;
};

Breaks breaksOf(QStringView text)
{
    Breaks breaks;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            ++breaks.crLf;
            ++i;
        } else if (text[i] == u'\n') {
            ++breaks.lf;
        } else if (text[i] == u'\r') {
            ++breaks.cr;
        }
    }
    return breaks;
}

Breaks breaksOf(const QByteArray &bytes)
{
    return breaksOf(QString::fromLatin1(bytes));
}

std::ostream &operator<<(std::ostream &out, const Breaks &b)
{
    return out << "{CR LF " << b.crLf << ", LF " << b.lf << ", CR " << b.cr << "}";
}

class EditedPageLineBreaksTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        write(box + "/recipe-utf8.html", kRecipe.arg("UTF-8").toUtf8());
        write(box + "/recipe-sjis.html", encoded("shift-jis", kRecipe.arg("Shift_JIS")));
        write(box + "/recipe-lf.html", kRecipe.arg("UTF-8").replace("\r\n", "\n").toUtf8());
    }

    IWebBrowser *browser() const { return frame->MainHost()->GetBrowser(); }

    // Opens the page in the browser of the shown window and switches to
    // editing it there.
    void editInBrowser(const QString &name)
    {
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        frame->SetNextViewMode(0);
        ASSERT_TRUE(open(name));
        frame->RouteCommand(ID_VIEW_MODE_PROCESS);
        const QString file = box + '/' + name;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                IWebBrowser *view = browser();
                return view && view->GetLocationURL() == file
                    && view->GetReadyState() == IWebBrowser::READYSTATE_COMPLETE && view->IsDesignMode();
            },
            kWait));
        ASSERT_EQ(frame->GetViewMode(), 1);
    }

    // A word typed at the end of the paragraph, and its first word made bold.
    void typeAndBold()
    {
        browser()->Evaluate(QStringLiteral("(function () { var p = document.getElementById('p');"
                                           "  var r = document.createRange(); r.selectNodeContents(p); r.collapse(false);"
                                           "  var s = window.getSelection(); s.removeAllRanges(); s.addRange(r);"
                                           "  document.execCommand('insertText', false, '弱火で');"
                                           "  r = document.createRange(); r.setStart(p.firstChild, 0); r.setEnd(p.firstChild, 3);"
                                           "  s.removeAllRanges(); s.addRange(r); })()"));
        IHtmlEditing *html = browser()->Editing();
        ASSERT_TRUE(QTest::qWaitFor([&] { return html->QueryCommand("Bold").enabled; }, kWait));
        ASSERT_TRUE(html->ExecCommand("Bold", {}, true));
        ASSERT_TRUE(browser()->IsModified());
    }
};

} // namespace

// Every line of a CR LF page in UTF-8 or Shift-JIS ends in CR LF after an
// edit, its head is the one it had, and its source shows one line per line.
TEST_F(EditedPageLineBreaksTest, ACrLfPageKeepsItsLineBreaksAfterAnEditInTheBrowser)
{
    for (const auto &[name, code] : {std::pair{"recipe-utf8.html", "utf-8"}, std::pair{"recipe-sjis.html", "shift-jis"}}) {
        SCOPED_TRACE(name);
        const QString file = box + '/' + name;
        const QByteArray original = read(file);
        editInBrowser(name);
        typeAndBold();

        // 見る writes the page.
        frame->RouteCommand(ID_VIEW_MODE_VIEW);
        const QByteArray saved = read(file);
        QString text;
        CTextCodeConverter().ConvertToUnicode(code, saved, text);
        EXPECT_TRUE(text.contains("<p id=\"p\"><b>玉ねぎ</b>を炒める。弱火で</p>")) << text.toStdString();
        EXPECT_EQ(breaksOf(saved).lf, 0) << saved.constData();
        EXPECT_EQ(breaksOf(saved).cr, 0) << saved.constData();
        EXPECT_EQ(headOf(saved), headOf(original)) << saved.constData();

        // Edited again and left for the source: the editor shows the file's
        // lines, and what is typed there keeps them.
        editInBrowser(name);
        browser()->Evaluate(QStringLiteral("document.execCommand('selectAll'); document.getSelection().collapseToEnd();"
                                           "document.execCommand('insertText', false, '完成');"));
        frame->RouteCommand(ID_VIEW_MODE_SOURCE);
        ASSERT_EQ(frame->GetViewMode(), 2);
        const QString source = editor()->GetWindowText();
        EXPECT_EQ(breaksOf(source), (Breaks{breaksOf(read(file)).crLf + 1, 0, 0})) << source.toStdString();
        EXPECT_TRUE(source.contains("完成")) << source.toStdString();
        typeAtEnd("<!-- 終 -->");
        expireSaveTimer();
        const QByteArray typed = read(file);
        EXPECT_EQ(breaksOf(typed), (Breaks{breaksOf(source).crLf - 1, 0, 0})) << typed.constData();
        EXPECT_TRUE(typed.endsWith(encoded(code, "<!-- 終 -->")));
    }
}

// A page of LF line breaks stays one.
TEST_F(EditedPageLineBreaksTest, AnLfPageStaysLf)
{
    const QString file = box + "/recipe-lf.html";
    const QByteArray original = read(file);
    editInBrowser("recipe-lf.html");
    typeAndBold();
    frame->RouteCommand(ID_VIEW_MODE_VIEW);
    const QByteArray saved = read(file);
    EXPECT_TRUE(saved.contains("<b>")) << saved.constData();
    EXPECT_EQ(breaksOf(saved), (Breaks{0, breaksOf(saved).lf, 0})) << saved.constData();
    EXPECT_EQ(headOf(saved), headOf(original)) << saved.constData();
}
