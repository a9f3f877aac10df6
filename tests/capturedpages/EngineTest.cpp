// Cleaned pages in the web engine with script on, opened from a file as any
// browser may open a saved paper: no script of the page runs.

#include "dadided/CapturedHtml.h"
#include "tests/capturedpages/PageShapes.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <gtest/gtest.h>

namespace {

// A page that keeps what its frames log.
class LoggingPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

    QStringList logged;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int, const QString &) override
    {
        logged.append(message);
    }
};

// Whether the page's script ran once it was loaded (and given a moment for
// its pictures to fail and its frames to load).
bool scriptRuns(const QString &path)
{
    QWebEngineProfile profile;
    LoggingPage page(&profile);
    page.settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.load(QUrl::fromLocalFile(path));
    if (!loaded.wait(20000))
        return true;
    QTest::qWait(700);
    return page.title() == QLatin1String("ran") || page.logged.contains(QLatin1String("ran"));
}

} // namespace

TEST(EngineTest, NoShapeRunsItsScriptOnceCleaned)
{
    QTemporaryDir folder;
    CapturedHtml::Options options;
    options.appendix = false;
    // The engine is the oracle only where it runs the page as it came.
    const QString control = folder.filePath(QStringLiteral("control.html"));
    QFile file(control);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(withScript("<p>x</p><img src=x onerror=\"RUN\">").toUtf8());
    file.close();
    ASSERT_TRUE(scriptRuns(control));

    int n = 0;
    for (const PageShape &shape : kPageShapes) {
        // As it came, the shape runs; cleaned, it does not.
        const QString html = withScript(shape.html);
        for (const bool clean : {false, true}) {
            const QString path = folder.filePath(QStringLiteral("shape%1.html").arg(++n));
            QFile paper(path);
            ASSERT_TRUE(paper.open(QIODevice::WriteOnly));
            paper.write((clean ? CapturedHtml::FixCapturedHtml(html, options).page : html).toUtf8());
            paper.close();
            EXPECT_EQ(scriptRuns(path), !clean) << shape.name << (clean ? ", cleaned" : ", as it came");
        }
    }
}
