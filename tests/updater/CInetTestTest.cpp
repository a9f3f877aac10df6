#include "updater/CInetTest.h"
#include "updater/FileDigest.h"

#include "tests/support/TestFiles.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(CInetTest, TheLocalNameIsTheAddresssLastSegmentAndNeverAPathOfItsOwn)
{
    const struct
    {
        const char *url;
        const char *name; // empty: refused
    } cases[] = {
        {"https://u.example/dl/setup.exe", "setup.exe"},
        {"https://u.example/dl/setup%20v2.exe?x=1#f", "setup v2.exe"},
        {"https://u.example/setup.exe/", ""},
        {"https://u.example/", ""},
        {"https://u.example", ""},
        {"https://u.example/dl/.", ""},
        {"https://u.example/dl/..", ""},
        {"https://u.example/dl/%2E%2E", ""},
        {"https://u.example/dl/..%2Fetc%2Fpasswd", "passwd"}, // an encoded "/" never makes a path
        {"https://u.example/dl/a%0Ab.exe", ""},
        {"https://u.example/dl/a%00.exe", ""},
        {"https://u.example/dl/.hidden", ".hidden"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CInetTest::LocalFileName(QUrl(QString::fromUtf8(c.url))), QString::fromUtf8(c.name)) << c.url;
}

TEST(FileDigest, TheInstallerMustMatchItsMd5AndItsSha256WhenGiven)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("setup.exe"));
    const QByteArray bytes("installer bytes");
    TestFiles::writeFile(path, bytes);
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    const QString sha = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(GetFileMd5Hex(path), md5);
    EXPECT_EQ(GetFileMd5Hex(dir.filePath(QStringLiteral("missing"))), kCannotOpenFile);
    EXPECT_EQ(GetFileMd5Hex(QString()), kCannotOpenFile);

    const struct
    {
        QString path;
        QString crc;
        QString sha256;
        bool ok;
    } cases[] = {
        {path, md5, QString(), true},
        {path, md5, sha, true},
        {path, md5, sha.toUpper(), true},
        {path, md5.toUpper(), QString(), false}, // the server writes lower case
        {path, md5, QString(64, u'0'), false},
        {path, QString(32, u'0'), sha, false},
        {path, QString(), QString(), false},
        {dir.filePath(QStringLiteral("missing")), kCannotOpenFile, QString(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VerifyInstaller(c.path, c.crc, c.sha256), c.ok) << c.crc.toStdString() << " " << c.sha256.toStdString();
}
