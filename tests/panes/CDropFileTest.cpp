// The path list: what it keeps, what it refuses, and its drop block.

#include "panes/CDropFile.h"

#include "tests/panes/PaneTestSupport.h"

#include <QMimeData>
#include <QUrl>
#include <QtEndian>

namespace {

QByteArray utf16(const QString &text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        char unit[2];
        qToLittleEndian<quint16>(c.unicode(), unit);
        bytes.append(unit, 2);
    }
    return bytes;
}

} // namespace

TEST(CDropFileTest, KeepsEachPathOnceAndRefusesWhatTheSystemCannotName)
{
    const QString longName = QString(256, QLatin1Char('n'));
    const QString longPath = QStringLiteral("/d/") + QString(4100, QLatin1Char('p'));
    struct Case
    {
        QStringList added;
        QStringList kept;
        QStringList tooLong;
    };
    const Case cases[] = {
        {{"/d/a.txt", "/d/a.txt"}, {"/d/a.txt"}, {}},
        // Another case is another file: both stay.
        {{"/d/A.txt", "/d/a.txt"}, {"/d/A.txt", "/d/a.txt"}, {}},
        {{"", "/d/b.txt"}, {"/d/b.txt"}, {}},
        // Too long: refused whole, never cut down to a path that could name
        // another file.
        {{"/d/" + longName, "/d/ok.txt"}, {"/d/ok.txt"}, {"/d/" + longName}},
        {{longPath}, {}, {longPath}},
        {{"/d/日本語.txt", "/d/日本語.txt"}, {"/d/日本語.txt"}, {}},
    };
    for (const Case &c : cases) {
        CDropFile list;
        for (const QString &path : c.added)
            list.AddFile(path);
        EXPECT_EQ(list.GetFiles(), c.kept) << c.added.join(", ").left(80).toStdString();
        EXPECT_EQ(list.TooLong(), c.tooLong);
        EXPECT_EQ(list.GetCount(), c.kept.size());
    }
}

TEST(CDropFileTest, ADayOfASchedulePaperWithoutAFileIsNotDragged)
{
    FakeBinderFrame frame;
    frame.boxes.GetTopic(0)->SetSchedule(1);
    frame.AddPaper(QStringLiteral("memo.txt"), QDateTime::currentDateTime(), QDateTime::currentDateTime());
    frame.Scan();
    int placeholder = -1;
    for (int i = 0; i < frame.files.GetPaperCount(); ++i) {
        if (frame.files.GetFileData(i)->placeholder)
            placeholder = i;
    }
    ASSERT_GE(placeholder, 0);
    CDropFile list(&frame.files);
    EXPECT_FALSE(list.AddFile(frame.files.GetPaperPath(placeholder)));
    EXPECT_TRUE(list.AddFile(frame.PathOf("memo.txt")));
    EXPECT_EQ(list.GetCount(), 1);
}

TEST(CDropFileTest, TheDropBlockHoldsTheWideListAfterItsHeader)
{
    struct Case
    {
        QStringList paths;
        QByteArray body;
    };
    const Case cases[] = {
        {{}, QByteArray(2, '\0')},
        {{"/a"}, utf16("/a") + QByteArray(4, '\0')},
        {{"/a", "/箱/b"}, utf16("/a") + QByteArray(2, '\0') + utf16("/箱/b") + QByteArray(4, '\0')},
    };
    for (const Case &c : cases) {
        CDropFile list;
        for (const QString &path : c.paths)
            list.AddFile(path);
        const QByteArray block = list.MakeDropBlock();
        ASSERT_EQ(block.size(), 20 + c.body.size());
        EXPECT_EQ(qFromLittleEndian<quint32>(block.constData()), 20u);      // list offset
        EXPECT_EQ(qFromLittleEndian<quint32>(block.constData() + 4), 0u);   // point x
        EXPECT_EQ(qFromLittleEndian<quint32>(block.constData() + 8), 0u);   // point y
        EXPECT_EQ(qFromLittleEndian<quint32>(block.constData() + 12), 0u);  // not client
        EXPECT_EQ(qFromLittleEndian<quint32>(block.constData() + 16), 1u);  // wide
        EXPECT_EQ(block.mid(20), c.body);
        EXPECT_EQ(CDropFile::ReadDropBlock(block), c.paths);
    }
    // A block without its closing zero, or not wide, is no list.
    EXPECT_TRUE(CDropFile::ReadDropBlock(QByteArray(20, '\0') + utf16("/a")).isEmpty());
}

TEST(CDropFileTest, ADragCarriesTheFilesAsAddressesAndAsTheBlock)
{
    CDropFile list;
    list.Add(QStringLiteral("/d/a b.txt")).Add(QStringLiteral("/d/箱"));
    std::unique_ptr<QMimeData> data(list.MakeMimeData());
    EXPECT_EQ(data->urls(), (QList<QUrl>{QUrl::fromLocalFile("/d/a b.txt"), QUrl::fromLocalFile("/d/箱")}));
    EXPECT_EQ(data->data(CDropFile::kDropBlockType), list.MakeDropBlock());
    EXPECT_TRUE(CDropFile::HasFiles(data.get()));

    // What another program drops: local files only, a folder without its
    // trailing "/".
    QMimeData outside;
    outside.setUrls({QUrl(QStringLiteral("https://example.org/x")), QUrl::fromLocalFile("/d/f/"),
                     QUrl::fromLocalFile("/d/g.txt")});
    CDropFile dropped;
    dropped.AddMimeData(&outside);
    EXPECT_EQ(dropped.GetFiles(), (QStringList{"/d/f", "/d/g.txt"}));

    QMimeData text;
    text.setText(QStringLiteral("/d/g.txt"));
    EXPECT_FALSE(CDropFile::HasFiles(&text));
}
