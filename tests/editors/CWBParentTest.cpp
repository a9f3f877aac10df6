/*
 * Tests of the browser host CWBParent, driven through FakeBrowserFrame, which records messages and
 * holds the editor text as a plain string. The first test drops three files on the host and checks
 * where their links land and when a message stops the drop. The second switches the frame's view
 * mode between RecalcLayout and CreateControls calls and checks whether the toolbox exists and
 * what geometry it has.
 */
#include "editors/CWBParent.h"

#include "common/StringTable.h"
#include "editors/CBrowserToolBox.h"
#include "editors/IWebBrowser.h"
#include "tests/editors/FakeBrowserFrame.h"

#include <gtest/gtest.h>

TEST(CWBParent, DroppedFilesBecomeLinksBeforeTheBodysEnd)
{
    // Each case gives the starting editor text, the paths the frame reports as already attached,
    // the text expected after the drop, and how many messages the frame must have shown.
    struct Case
    {
        const char *name;
        QString text;
        QStringList attached;
        QString expected;
        int messages;
    } cases[] = {
        {"three files, each before </BODY>", "<html><body>x</Body></html>", {},
         "<html><body>x\r\nfile:///a/1.txt\r\n\r\nfile:///a/2.txt\r\n\r\nfile:///a/3.txt\r\n</Body></html>", 0},
        {"no body end: at the end", "plain", {}, "plain\r\nfile:///a/1.txt\r\n\r\nfile:///a/2.txt\r\n\r\nfile:///a/3.txt\r\n",
         0},
        {"an attached file stops the drop", "<BODY></BODY>", {"/a/2.txt"}, "<BODY>\r\nfile:///a/1.txt\r\n</BODY>", 1},
        {"the first already attached: nothing", "<BODY></BODY>", {"/a/1.txt"}, "<BODY></BODY>", 1},
    };
    // A fresh frame per case keeps the messages and text of one case out of the next.
    for (const auto &c : cases) {
        FakeBrowserFrame frame;
        frame.editorText = c.text;
        frame.attached = c.attached;
        frame.host->OnDropFiles({"/a/1.txt", "/a/2.txt", "/a/3.txt"});
        EXPECT_EQ(frame.editorText, c.expected) << c.name;
        EXPECT_EQ(frame.messages.size(), c.messages) << c.name;
        if (c.messages) {
            EXPECT_EQ(frame.messages.first(), LoadString(61356));
        }
    }
    // A name with a line break would make a link line of its own: no link.
    FakeBrowserFrame frame;
    frame.editorText = "<BODY></BODY>";
    // The first name holds CR LF, so it is skipped and only /a/1.txt becomes a link.
    frame.host->OnDropFiles({"/a/x\r\nfile:///etc/passwd", "/a/1.txt"});
    EXPECT_EQ(frame.editorText, "<BODY>\r\nfile:///a/1.txt\r\n</BODY>");
}

TEST(CWBParent, ShowsTheToolBoxOnlyWhileThePaperIsEdited)
{
    FakeBrowserFrame frame;
    frame.host->CreateControls(FALSE);
    frame.host->RecalcLayout();
    EXPECT_EQ(frame.host->GetToolBox(), nullptr);

    frame.viewMode = 1;
    frame.host->RecalcLayout();
    ASSERT_NE(frame.host->GetToolBox(), nullptr);
    // In view mode 1 the toolbox takes the top kToolBoxHeight pixels of the 640x480 host and the
    // browser the rest; the browser rectangle starting at 26 holds only while that height is 26.
    EXPECT_EQ(frame.host->GetToolBox()->geometry(), QRect(0, 0, 640, CWBParent::kToolBoxHeight));
    EXPECT_EQ(frame.host->GetBrowser()->geometry(), QRect(0, 26, 640, 480 - 26));

    // Leaving the editing view squeezes it away; the next controls drop it.
    frame.viewMode = 0;
    frame.host->RecalcLayout();
    // RecalcLayout outside the editing view keeps the toolbox but at zero height; only the
    // following CreateControls removes it.
    EXPECT_EQ(frame.host->GetToolBox()->height(), 0);
    frame.host->CreateControls(FALSE);
    EXPECT_EQ(frame.host->GetToolBox(), nullptr);
}
