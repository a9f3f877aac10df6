#include "panes/CCMBOXCtrl.h"

#include "platform/ProgramFolder.h"
#include "platform/VopaSet.h"
#include "tests/panes/OutsideTestSupport.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QHeaderView>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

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

namespace {

// The weights of the faces Qt's font database is asked for while it runs.
QList<int> weightsMatchedWhile(const std::function<void()> &work)
{
    static QList<int> *weights = nullptr;
    QList<int> matched;
    weights = &matched;
    QLoggingCategory::setFilterRules(QStringLiteral("qt.text.font.match.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
        static const QRegularExpression weight(QStringLiteral("weight: (\\d+)"));
        if (const QRegularExpressionMatch found = weight.match(text); found.hasMatch())
            weights->append(found.captured(1).toInt());
    });
    work();
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.text.font.match.debug=false"));
    weights = nullptr;
    return matched;
}

} // namespace

// Measured in the face it is drawn in (the list waits hidden, and a bold face
// for its measure alone would be loaded on the way to the first paint), the
// heading stands and behaves as Qt's own: as high, its whole text held, the
// text at the left, the last column reaching the right edge, movable and not
// clickable.
TEST(CCMBOXCtrl, TheHeadingStandsAsQtsOwnWithoutABoldFace)
{
    QTemporaryDir dir;
    FakeLinkListHost host;
    // A size no other test asks for, so that no face of it is loaded yet.
    QFont face(QStringLiteral("IPAPGothic"));
    face.setPixelSize(23);
    CCMBOXCtrl ours(&host, nullptr, dir.filePath(QStringLiteral("missing.txt")));
    const QList<int> weights = weightsMatchedWhile([&] {
        ours.setFont(face);
        ours.header()->sizeHint();
    });
    EXPECT_FALSE(weights.isEmpty());
    EXPECT_FALSE(weights.contains(QFont::Bold)) << weights.size();

    QTreeWidget qts;
    qts.setHeaderLabels({ours.headerItem()->text(0)});
    qts.setFont(face);
    const QHeaderView *heading = ours.header();
    EXPECT_EQ(heading->sizeHint().height(), qts.header()->sizeHint().height());
    EXPECT_GE(heading->sectionSizeHint(0), ours.fontMetrics().horizontalAdvance(ours.headerItem()->text(0)));
    EXPECT_EQ(heading->defaultAlignment(), qts.header()->defaultAlignment());
    EXPECT_EQ(heading->stretchLastSection(), qts.header()->stretchLastSection());
    EXPECT_EQ(heading->sectionsMovable(), qts.header()->sectionsMovable());
    EXPECT_EQ(heading->sectionsClickable(), qts.header()->sectionsClickable());
}
