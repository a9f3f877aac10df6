#include "tests/store/StoreTestSupport.h"

#include "common/FileTime.h"
#include "platform/FileAttributes.h"
#include "platform/VopaSet.h"
#include "store/CFolderSet.h"
#include "store/StoreRandom.h"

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

StoreFixture::StoreFixture()
{
    VopaSet::useFile(m_dir.filePath(QStringLiteral("registry.ini")));
}

StoreFixture::~StoreFixture()
{
    StoreRandom::setSource({});
}

} // namespace StoreTest
