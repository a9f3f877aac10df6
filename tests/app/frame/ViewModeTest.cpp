// Switching the open paper between the page (見る), the page edited in the
// browser (加工する) and its source in the editor (原文): the menu's update
// rules per kind of paper, F5 and Shift+F5, the refusals, the text paper that
// becomes an HTML page, and the edited page written back. The last two tests
// run the web engine.

#include "tests/app/PaperRoadFixture.h"
#include "app/papers/PaperRoad.h"
#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"

#include "app/editing/CCharsetCheckDlg.h"
#include "editors/CWBParent.h"
#include "editors/IWebBrowser.h"
#include "panes/CBinderCtrl.h"
#include "panes/CHtmlChangeDlg.h"
#include "platform/gui/MessageBeep.h"
#include "store/PaperText.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QMenuBar>
#include <QTimer>

namespace {

constexpr int kWait = 10000;
const QString kPage = QStringLiteral("<html><head><title>t</title></head><body><p id=\"p\">one</p></body></html>");

class ViewModeTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        write(box + "/memo.txt", "hello");
        write(box + "/table.csv", "a,b");
        write(box + "/page.html", kPage.toUtf8());
        write(box + "/pic.jpg", "\xff\xd8\xff\xe0");
        write(box + "/report.docx", "PK");
    }

    void SetUp() override
    {
        PaperRoadFixture::SetUp();
        SetMessageBeepHook([this](UINT) { ++beeps; });
    }

    void TearDown() override
    {
        SetMessageBeepHook(nullptr);
        PaperRoadFixture::TearDown();
    }

    // Opens a paper in the mode given (-1: the one it is remembered in);
    // an empty name is the new paper.
    void show(const QString &name, int mode = -1)
    {
        if (name.isEmpty()) {
            frame->NewPaper(TRUE, TRUE);
            return;
        }
        frame->SetNextViewMode(mode);
        ASSERT_TRUE(open(name)) << name.toStdString();
    }

    // The view-mode submenu of 編 as it opens.
    QList<QAction *> viewModeItems() const
    {
        for (QAction *top : frame->menuBar()->actions()) {
            if (QString(top->text()).remove(u'&') != "編")
                continue;
            emit top->menu()->aboutToShow();
            for (QAction *item : top->menu()->actions()) {
                if (QMenu *views = item->menu(); views && item->text().startsWith(QString::fromUtf8("編集方法"))) {
                    emit views->aboutToShow();
                    return views->actions();
                }
            }
        }
        return {};
    }

    // The window in front with the keyboard, for keys that are shortcuts.
    bool activate()
    {
        frame->show();
        frame->activateWindow();
        return QTest::qWaitForWindowActive(frame.get());
    }

    IWebBrowser *browser() const { return frame->MainHost()->GetBrowser(); }
    bool showsSource() const { return editor()->isVisibleTo(frame.get()) && frame->GetViewMode() == 2; }
    QString path(const char *name) const { return box + '/' + name; }

    // A page the browser has loaded, in the editing state or not.
    bool waitForPage(const QString &file, bool editing)
    {
        return QTest::qWaitFor(
            [&] {
                IWebBrowser *view = browser();
                return view && view->GetLocationURL() == file
                    && view->GetReadyState() == IWebBrowser::READYSTATE_COMPLETE
                    && (!editing || view->IsDesignMode());
            },
            kWait);
    }

    // Types into the paragraph of the page edited in the browser.
    void typeIntoPage(const QString &text)
    {
        browser()->Evaluate(QStringLiteral("(function () {"
                                           "  var r = document.createRange();"
                                           "  r.selectNodeContents(document.getElementById('p')); r.collapse(false);"
                                           "  var s = window.getSelection(); s.removeAllRanges(); s.addRange(r);"
                                           "  document.execCommand('insertText', false, '%1'); })()")
                                .arg(text));
    }

    // The next dialog is answered by answer.
    void answerDialog(const std::function<void(QDialog &)> &answer)
    {
        modal.NextDialog([answer](QDialog &dialog) {
            answer(dialog);
            return dialog.result();
        });
    }

    int beeps = 0;
    // The frame's message texts and the class names of its dialogs.
    const QStringList &messages = modal.texts;
    const QStringList &dialogs = modal.dialogs;
};

} // namespace

TEST_F(ViewModeTest, TheMenuOffersTheModesOfEachKindOfPaper)
{
    struct Row
    {
        const char *paper; // empty: the new paper
        int mode;
        bool linkList;
        const char *enabled; // 見る, 加工する, 原文
        const char *marked;
        const char *sourceText;
    };
    // The rows that show a page in the browser come last: leaving them never
    // waits for the engine.
    const Row rows[] = {
        {"", -1, false, "001", "001", "文字入力"},
        {"memo.txt", -1, false, "011", "001", "文字入力"},
        {"table.csv", -1, false, "011", "001", "文字入力"},
        {"memo.txt", -1, true, "000", "000", "文字入力"},
        {"page.html", 2, false, "111", "001", "ソース"},
        {"report.docx", -1, false, "010", "010", "文字入力"},
        {"pic.jpg", -1, false, "110", "100", "文字入力"},
        {"page.html", 0, false, "111", "100", "ソース"},
    };
    for (const Row &row : rows) {
        show(QString::fromUtf8(row.paper), row.mode);
        frame->Settings().m_bLinkBoxMode = row.linkList;
        const QList<QAction *> items = viewModeItems();
        ASSERT_EQ(items.size(), 6);
        QString enabled, marked;
        for (int i = 0; i < 3; ++i) {
            enabled += items[i]->isEnabled() ? '1' : '0';
            marked += items[i]->isChecked() ? '1' : '0';
        }
        const std::string what = std::string(row.paper) + (row.linkList ? " with the link list" : "");
        EXPECT_EQ(enabled, row.enabled) << what;
        EXPECT_EQ(marked, row.marked) << what;
        EXPECT_EQ(items[2]->text(), QString::fromUtf8(row.sourceText)) << what;
        // The keys are always there; without another mode they beep.
        EXPECT_TRUE(items[4]->isEnabled() && items[5]->isEnabled());
        EXPECT_EQ(items[4]->shortcut(), QKeySequence(Qt::Key_F5));
        EXPECT_EQ(items[5]->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F5));
        frame->Settings().m_bLinkBoxMode = 0;
    }
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(dialogs.isEmpty());
}

TEST_F(ViewModeTest, F5BeepsWhereThePaperOffersNoOtherModeAndAsksWhereOnlyAnotherProgramEdits)
{
    ASSERT_TRUE(activate());
    // The new paper is source only: F5 from the editor and Shift+F5 from the
    // paper list beep, and nothing else happens.
    show(QString());
    editor()->setFocus();
    QTest::keyClick(editor(), Qt::Key_F5);
    frame->PaperList()->setFocus();
    QTest::keyClick(frame->PaperList(), Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_EQ(beeps, 2);
    EXPECT_TRUE(showsSource());
    EXPECT_TRUE(messages.isEmpty());

    // A paper the browser cannot edit: the desktop's program is offered
    // (declined here), and the paper stays as it was shown.
    show("table.csv");
    modal.NextAnswer(Prompt::No);
    editor()->setFocus();
    QTest::keyClick(editor(), Qt::Key_F5);
    EXPECT_EQ(messages, QStringList{"このファイルを標準のソフトで編集します。"});
    EXPECT_TRUE(showsSource());
    EXPECT_TRUE(editor()->isEnabled());
    EXPECT_EQ(frame->Papers().m_bHtmlEdit, 0);

    show("pic.jpg");
    modal.NextAnswer(Prompt::No);
    frame->RouteCommand(ID_VIEW_MODE_NEXT);
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(frame->GetViewMode(), 0);
    EXPECT_EQ(frame->Papers().m_bHtmlEdit, 0);
    EXPECT_EQ(beeps, 2);
}

TEST_F(ViewModeTest, AWriteProtectedPaperIsNotEditedInTheBrowser)
{
    // An HTML paper shown as source stays there.
    show("page.html", 2);
    ASSERT_TRUE(frame->SetReadOnly(TRUE));
    frame->RouteCommand(ID_VIEW_MODE_PROCESS);
    EXPECT_EQ(messages, QStringList{"このファイルは書き込み禁止の状態です。"});
    EXPECT_TRUE(showsSource());
    EXPECT_EQ(frame->MainHost()->GetBrowser(), nullptr);

    // A text paper is not rewritten as a page, even after the question was
    // answered.
    show("memo.txt");
    ASSERT_TRUE(frame->SetReadOnly(TRUE));
    answerDialog([](QDialog &dialog) { dialog.accept(); });
    frame->RouteCommand(ID_VIEW_MODE_PROCESS);
    EXPECT_EQ(dialogs, QStringList{"CHtmlChangeDlg"});
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(read(path("memo.txt")), "hello");
    EXPECT_FALSE(QFileInfo::exists(path("memo.html")));
    EXPECT_TRUE(showsSource());
    EXPECT_EQ(frame->Papers().m_nNextViewMode, -1);
    frame->SetReadOnly(FALSE);
}

TEST_F(ViewModeTest, TheSourceIsReadAgainInACodeChosenForIt)
{
    QByteArray euc;
    ASSERT_TRUE(CTextCodeConverter().ConvertToCharset("euc-jp", QStringLiteral("<p>日本語</p>"), euc));
    write(path("old.htm"), euc);
    settle(300);
    // However it was read at first (no question asked then).
    frame->Settings().m_bNoBaseCharsetQuestion = 1;
    show("old.htm", 2);
    frame->Settings().m_bNoBaseCharsetQuestion = 0;
    frame->Papers().Loader().m_strForcedCharset = "euc-jp";
    frame->Papers().Loader().m_strForcedPath = path("old.htm");
    ASSERT_TRUE(frame->SetViewMode(2));
    EXPECT_EQ(editor()->GetWindowText(), QStringLiteral("old.htm\r\n<p>日本語</p>"));
    EXPECT_EQ(frame->Papers().Loader().m_strOpenCharset, "euc-jp");
    EXPECT_TRUE(frame->Papers().Loader().m_strForcedCharset.isEmpty());
    QString remembered;
    EXPECT_TRUE(frame->GetRememberedCharset(path("old.htm"), remembered));
    EXPECT_EQ(remembered, "euc-jp");

    // Already the source: no code is asked for, as it would only change how
    // the text read in one code is written back.
    frame->RouteCommand(ID_VIEW_MODE_SOURCE);
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_EQ(frame->Papers().Loader().m_strOpenCharset, "euc-jp");
}

TEST_F(ViewModeTest, F5TurnsATextPaperIntoAPageEditedInTheBrowserAndBack)
{
    ASSERT_TRUE(activate());
    show("memo.txt");
    editor()->setFocus();

    // Declined: the text paper stays, as source.
    QTest::keyClick(editor(), Qt::Key_F5);
    EXPECT_EQ(dialogs, QStringList{"CHtmlChangeDlg"});
    EXPECT_TRUE(showsSource());
    EXPECT_EQ(read(path("memo.txt")), "hello");
    EXPECT_FALSE(QFileInfo::exists(path("memo.html")));

    // Converted, keeping the text paper: the page opens for editing.
    answerDialog([](QDialog &dialog) {
        dialog.findChild<QCheckBox *>(QString::number(CHtmlChangeDlg::IDC_KEEPTEXT))->setChecked(true);
        dialog.accept();
    });
    QTest::keyClick(editor(), Qt::Key_F5);
    EXPECT_EQ(dialogs.size(), 2);
    EXPECT_EQ(read(path("memo.txt")), "hello");
    EXPECT_TRUE(read(path("memo.html")).contains("<TITLE>memo</TITLE>"));
    EXPECT_EQ(__GetProfileInt("Setting", "HtmlCopy", 0), 1);
    ASSERT_TRUE(waitForPage(path("memo.html"), true));
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), path("memo.html"));
    EXPECT_EQ(frame->GetViewMode(), 1);
    EXPECT_EQ(frame->Papers().m_nNextViewMode, -1);

    // F5 from the paper list: the page's source, unchanged on disk.
    const QByteArray page = read(path("memo.html"));
    frame->PaperList()->setFocus();
    QTest::keyClick(frame->PaperList(), Qt::Key_F5);
    EXPECT_TRUE(showsSource());
    EXPECT_FALSE(frame->MainHost()->isVisibleTo(frame.get()));
    EXPECT_TRUE(editor()->GetWindowText().startsWith("memo.html\r\n<!DOCTYPE HTML"));
    EXPECT_EQ(read(path("memo.html")), page);
    EXPECT_EQ(beeps, 0);
}

TEST_F(ViewModeTest, APageEditedInTheBrowserStaysEditedWhenItsCodeIsConvertedAsItsLoadEnds)
{
    // The conversion shows the page anew in another browser just as the
    // page's load ends and its editing state is being set: what the old
    // browser answers, or the nothing it answers as it goes, says nothing
    // of the page now shown.
    show("page.html", 0);
    const QString file = path("page.html");
    ASSERT_TRUE(waitForPage(file, false));
    frame->RouteCommand(ID_VIEW_MODE_PROCESS);
    IWebBrowser *loading = browser();
    ASSERT_TRUE(loading);
    modal.NextAnswer(Prompt::Yes);
    QObject::connect(loading, &IWebBrowser::NavigateComplete2, frame.get(),
                     [this] { QTimer::singleShot(0, frame.get(), [this] { frame->RouteCommand(ID_CONVERT_EUC_JP); }); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser() != loading; }, kWait));
    ASSERT_TRUE(waitForPage(file, true));
    QTest::qWait(200);
    EXPECT_FALSE(messages.contains(LoadString(IDS_DESIGN_MODE_FAILED))) << messages.join('\n').toStdString();
    EXPECT_EQ(frame->GetViewMode(), 1);
    EXPECT_TRUE(browser()->IsDesignMode());
    EXPECT_EQ(frame->Papers().Loader().m_strOpenCharset, "euc-jp");
}

TEST_F(ViewModeTest, AnEditedPageIsWrittenBackOnlyWhenItChanged)
{
    // Typed as source, then edited in the browser: what was typed is
    // written first.
    show("page.html", 2);
    typeAtEnd("<!--typed-->");
    frame->RouteCommand(ID_VIEW_MODE_PROCESS);
    const QString file = path("page.html");
    EXPECT_TRUE(read(file).endsWith("<!--typed-->"));
    ASSERT_TRUE(waitForPage(file, true));
    EXPECT_EQ(frame->GetViewMode(), 1);

    // Back to the page without a change: nothing is written.
    const QByteArray unchanged = read(file);
    const QDateTime written = QFileInfo(file).lastModified();
    frame->RouteCommand(ID_VIEW_MODE_VIEW);
    EXPECT_EQ(frame->GetViewMode(), 0);
    EXPECT_EQ(read(file), unchanged);
    EXPECT_EQ(QFileInfo(file).lastModified(), written);
    ASSERT_TRUE(waitForPage(file, false));

    // A save while editing (as when the program loses the focus) leaves the
    // hidden source as the file now is.
    frame->RouteCommand(ID_VIEW_MODE_PROCESS);
    ASSERT_TRUE(waitForPage(file, true));
    typeIntoPage("two");
    EXPECT_EQ(frame->SaveCurrentPaper(), 1);
    EXPECT_TRUE(read(file).contains("<p id=\"p\">onetwo</p>"));
    EXPECT_TRUE(editor()->GetWindowText().contains("<p id=\"p\">onetwo</p>"));

    // Leaving for the source writes the latest change, which the editor shows.
    typeIntoPage("three");
    frame->RouteCommand(ID_VIEW_MODE_SOURCE);
    EXPECT_TRUE(showsSource());
    const QString saved = QString::fromUtf8(read(file));
    EXPECT_TRUE(saved.contains("<p id=\"p\">onetwothree</p>"));
    EXPECT_EQ(editor()->GetWindowText(), "page.html\r\n" + PaperText::WithCrLf(saved));
    EXPECT_EQ(frame->GetHtmlView(), 2);
}
