/*
 * Shows a document the web view cannot display through HtmlPapers and a fake browser frame, then
 * checks the viewer pane the host holds: it is visible, its class id equals the MIME type Qt
 * detects for the file, and its URL points at the file. A click on its button is caught by a
 * desktop URL handler. Finally an empty name resets the class id to the default.
 */
#include "editors/CJsViewx.h"
#include "editors/CWBParent.h"
#include "editors/HtmlPapers.h"

#include "tests/editors/FakeBrowserFrame.h"
#include "tests/support/TestFiles.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// Takes the addresses the desktop would have opened.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls.append(url); }
};

} // namespace

TEST(CJsViewx, ADocumentTheWebViewCannotShowGetsThePaneWithTheDesktopsApplication)
{
    QTemporaryDir dir;
    // The space and the # in the name test file-URL encoding, since an unescaped # would start a
    // fragment.
    const QString path = dir.filePath(QStringLiteral("report #1.odt"));
    TestFiles::writeFile(path, "PK\x03\x04 not really a document");
    FakeBrowserFrame frame;
    HtmlPapers papers(&frame);
    frame.host->show();
    papers.ShowFileInBrowser(path, TRUE);

    CJsViewx *viewer = frame.host->GetViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->GetViewerClsid(), QMimeDatabase().mimeTypeForFile(path).name());
    EXPECT_EQ(viewer->FileUrl(), QUrl::fromLocalFile(path));

    UrlCatcher catcher;
    // Qt calls the slot by its name, so open must stay a slot; the handler is removed right after
    // the click.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QTest::mouseClick(viewer->findChild<QPushButton *>(), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_EQ(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(path)});

    // An empty name falls back to the default class id.
    viewer->FindViewerClsid(QString());
    EXPECT_EQ(viewer->GetViewerClsid(), CJsViewx::GetDefaultClsid());
}

#include "CJsViewxTest.moc"
