/*
 * Holds the helpers shared by the store tests. They encode text in a named code, turn local
 * wall-clock strings into UTF-C or local FILETIMEs, make files with set times, and add boxes to a
 * folder set. The process zone is set to Tokyo before main, so every local time is parsed the same
 * way on any machine. StoreFixture sends each test's settings to a file in its own temporary
 * folder and clears the StoreRandom source afterwards. describeRecord flattens a FILEDATA so that
 * whole lists of records can be compared as strings.
 */
#include "tests/store/StoreTestSupport.h"

#include "common/FileTime.h"
#include "platform/FileAttributes.h"
#include "platform/VopaSet.h"
#include "store/CFolderSet.h"
#include "store/StoreRandom.h"
#include "store/codec/CTextCodeConverter.h"

#include <QDateTime>
#include <QFile>

#include <cstdlib>
#include <ctime>

namespace {

// Before main, so that no clock has read the zone yet.
const bool g_tokyoTime = [] {
    ::setenv("TZ", "Asia/Tokyo", 1);
    ::tzset();
    return true;
}();

} // namespace

namespace StoreTest {

const QList<ShortPaper> kShortPapers = {
    {"shift-jis", u"メモ: TODO list for today", u"メモ", 25},
    {"shift-jis", u"会議\r\nmeeting notes, see http://example.com/agenda for the plan", u"会議", 63},
    {"shift-jis", u"ﾃｽﾄです", u"です", 7},
    {"shift-jis", u"ｶﾀｶﾅと漢字", u"漢字", 10},
    {"euc-jp", u"メモ: TODO list for today", u"メモ", 25},
    {"euc-jp", u"会議\r\nmeeting notes, see http://example.com/agenda for the plan", u"会議", 63},
    {"euc-jp", u"ですよ!", u"です", 7},
    {"euc-jp", u"漢字です。", u"漢字", 10},
    {"iso-2022-jp", u"メモ: TODO for teas", u"メモ", 25},
    {"iso-2022-jp", u"会議\r\nmeeting notes, see http://example.com/ for the plan", u"会議", 63},
    {"iso-2022-jp", u"です", u"です", 10},
    {"iso-2022-jp", u"かなと漢字", u"漢字", 16},
};

QByteArray encodedIn(const char *code, const QString &text)
{
    // Uses a fresh converter for each call. The result of ConvertToCharset is not checked, so the
    // caller gets whatever bytes it wrote.
    CTextCodeConverter converter;
    QByteArray bytes;
    converter.ConvertToCharset(QString::fromLatin1(code), text, bytes);
    return bytes;
}

// The string is read as local time in the Tokyo zone set above. An unparsable string marks the
// test failed but is still converted.
FILETIME at(const char *localIso)
{
    const QDateTime dt = QDateTime::fromString(QString::fromLatin1(localIso), Qt::ISODate);
    EXPECT_TRUE(dt.isValid()) << localIso;
    return FileTime::fromDateTime(dt);
}

FILETIME localAt(const char *localIso)
{
    return FileTime::toLocal(at(localIso));
}

// The ASSERTs return from this function only, so a caller that must stop on failure has to check
// HasFatalFailure itself.
void makeFile(const QString &path, const char *createdLocal, const char *writtenLocal, const QByteArray &content)
{
    writeFile(path, content);
    ASSERT_TRUE(FileAttributes::setCreationTime(path, at(createdLocal)));
    ASSERT_TRUE(FileAttributes::setLastWriteTime(path, at(writtenLocal)));
}

void addBox(CFolderSet &boxes, const QString &name, const QString &folder, int id, int type)
{
    CTopic topic;
    topic.SetName(name);
    topic.SetPath(folder);
    topic.SetID(id);
    topic.SetType(type);
    boxes.AddTopic(topic);
}

// Settings are written to registry.ini inside this test's temporary folder, so they are removed
// along with it.
StoreFixture::StoreFixture()
{
    VopaSet::useFile(m_dir.filePath(QStringLiteral("registry.ini")));
}

StoreFixture::~StoreFixture()
{
    // The StoreRandom source is reset so that a source set by one test does not reach the next.
    StoreRandom::setSource({});
}

QString describeRecord(const FILEDATA &d)
{
    // The first arg call fills %1 to %3, and each later call fills the lowest number still open.
    // This runs up to %14, and every field is joined by "|".
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10|%11|%12|%13|%14")
        .arg(d.path, d.title, d.ext)
        .arg(d.creation.value())
        .arg(d.lastWrite.value())
        .arg(d.size)
        .arg(d.label)
        .arg(d.orderIndex)
        .arg(d.isFolder)
        .arg(d.cut)
        .arg(d.placeholder)
        .arg(d.dated)
        .arg(d.hasFilesFolder)
        .arg(d.attachment);
}

} // namespace StoreTest
