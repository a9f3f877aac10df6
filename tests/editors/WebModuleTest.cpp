// The road to the web module when the module is not there to be loaded.

#include "editors/WebModule.h"

#include "common/Messages.h"
#include "editors/CWBParent.h"
#include "editors/HtmlPapers.h"
#include "editors/MissingWebBrowser.h"
#include "platform/AtomicFile.h"
#include "tests/editors/FakeBrowserFrame.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(WebModule, WithoutTheModuleAPageSaysWhyAndTheProgramGoesOn)
{
    if (WebModule::IsLoaded())
        GTEST_SKIP() << "an earlier test of this process loaded the module";
    QTemporaryDir dir;
    const QString notALibrary = dir.filePath("vopaweb.so");
    ASSERT_TRUE(AtomicFile::write(notALibrary, "not a library"));
    const QString page = dir.filePath("page.html");
    ASSERT_TRUE(AtomicFile::write(page, "<html><body>page</body></html>"));
    struct Case
    {
        const char *name;
        QString module;
        QString reason; // a part of the message
    } cases[] = {
        {"missing", dir.filePath("none/vopaweb.so"), "none/vopaweb.so"},
        {"not a library", notALibrary, "vopaweb.so"},
    };
    for (const auto &c : cases) {
        WebModule::UseModulePath(c.module);
        FakeBrowserFrame frame;
        HtmlPapers papers(&frame);
        frame.host->show();
        papers.ShowFileInBrowser(page);
        auto *missing = qobject_cast<MissingWebBrowser *>(frame.host->GetBrowser());
        ASSERT_NE(missing, nullptr) << c.name;
        EXPECT_FALSE(WebModule::IsLoaded()) << c.name;
        EXPECT_TRUE(missing->Message().contains(c.reason)) << c.name << qPrintable(missing->Message());
        EXPECT_TRUE(missing->isVisible()) << c.name;

        // The page completes with nothing shown, and leaving it for the
        // blank page still hands over the frame's pending action.
        QSignalSpy complete(missing, &IWebBrowser::DocumentComplete);
        ASSERT_TRUE(complete.wait(1000)) << c.name;
        EXPECT_EQ(missing->GetLocationURL(), page) << c.name;
        EXPECT_FALSE(missing->SetDesignMode(TRUE)) << c.name;
        QString html;
        EXPECT_FALSE(missing->GetHtmlForSave(html)) << c.name;
        missing->Navigate(QStringLiteral("about:blank"));
        ASSERT_TRUE(complete.wait(1000)) << c.name;
        ASSERT_EQ(frame.posted.size(), 1) << c.name;
        EXPECT_EQ(frame.posted.first().message, WM_VOPA_DEFERREDACTION) << c.name;
    }
    // The offline switch keeps its state for the module to come.
    IWebBrowser::SetOffline(TRUE);
    EXPECT_TRUE(IWebBrowser::IsOffline());
    IWebBrowser::SetOffline(FALSE);
    EXPECT_FALSE(IWebBrowser::IsOffline());
    WebModule::UseModulePath({});
}
