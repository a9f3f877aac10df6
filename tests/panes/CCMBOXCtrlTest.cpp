#include "panes/CCMBOXCtrl.h"

#include "platform/ProgramFolder.h"
#include "platform/VopaSet.h"
#include "tests/panes/OutsideTestSupport.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(CCMBOXCtrl, LinesTitlesAndTargets)
{
    const struct
    {
        const char *text;
        QList<std::pair<QString, QString>> links;
    } cases[] = {
        {"Home,https://example.com/\r\nHelp,help/index.html", {{"Home", "https://example.com/"}, {"Help", "help/index.html"}}},
        {"a,b\r\n\r\nc,d\r\n", {{"a", "b"}, {"", ""}, {"c", "d"}}},
        {"no comma", {{"", "o comma"}}},
        {"t,x,y,z", {{"t", "x,y,z"}}},
        {"a,b\nc,d", {{"a", "b\nc,d"}}},
        {"", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QList<std::pair<QString, QString>> links;
        for (const CCMBOXCtrl::LINKDATA &link : CCMBOXCtrl::ParseLinks(QString::fromUtf8(c.text)))
            links.append({link.strTitle, link.strTarget});
        EXPECT_EQ(links, c.links);
    }
}

TEST(CCMBOXCtrl, OnlyAnHttpOrHttpsSchemeLeavesForTheBrowser)
{
    const struct
    {
        const char *target;
        bool web;
    } cases[] = {
        {"https://example.com/", true},   {"http://example.com/a", true}, {"HTTP://example.com/", false},
        {"httpfoo/bar.html", false},      {"http", false},                {"http:/x", false},
        {"https://", false},              {"javascript:alert(1)", false}, {"file:///etc/passwd", false},
        {"help/index.html", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CCMBOXCtrl::IsWebTarget(QString::fromUtf8(c.target)), c.web) << c.target;
}

TEST(CCMBOXCtrl, FileTargetsLieInTheProgramFolderAsItIsSpelt)
{
    EXPECT_EQ(CCMBOXCtrl::FileTarget("/opt/Vopa/Bin", "help/index.html"), "/opt/Vopa/Bin/help/index.html");
    EXPECT_EQ(CCMBOXCtrl::FileTarget("/opt/Vopa/Bin", "/top.html"), "/opt/Vopa/Bin/top.html");
    EXPECT_EQ(CCMBOXCtrl::FileTarget("/opt/Vopa/Bin", ""), "/opt/Vopa/Bin/");
}

TEST(CCMBOXCtrl, AClickOpensTheBrowserOrShowsTheFileOfTheProgramFolder)
{
    QTemporaryDir dir;
    VopaSet::useFile(dir.filePath(QStringLiteral("registry.ini")));
    const QString file = dir.filePath(QStringLiteral("cmbox.txt"));
    TestFiles::writeFile(file, "ホーム,https://example.com/\r\nヘルプ,help/index.html\r\nbad,httpfoo/x.html");
    FakeLinkListHost host;
    CCMBOXCtrl list(&host, nullptr, file);
    ASSERT_EQ(list.topLevelItemCount(), 3);
    EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral("ホーム"));
    EXPECT_EQ(list.columnWidth(0), 230);
    // The links' mark is there once the list shows.
    list.show();
    EXPECT_FALSE(list.topLevelItem(2)->icon(0).isNull());
    list.OpenLink(0);
    list.OpenLink(1);
    list.OpenLink(2);
    list.OpenLink(9);
    EXPECT_EQ(host.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/"))});
    EXPECT_EQ(host.shown, (QStringList{QDir(ProgramFolder()).filePath(QStringLiteral("help/index.html")),
                                       QDir(ProgramFolder()).filePath(QStringLiteral("httpfoo/x.html"))}));

    // No file: an empty list.
    CCMBOXCtrl empty(&host, nullptr, dir.filePath(QStringLiteral("missing.txt")));
    EXPECT_EQ(empty.topLevelItemCount(), 0);
}
