/*
 * Hashes a file's bytes with MD5 or SHA-256 by streaming it through QCryptographicHash, returning
 * lower-case hex or a fixed marker text when it cannot be read. VerifyInstaller uses both against
 * the server's values.
 */
#include "updater/FileDigest.h"

#include <QCryptographicHash>
#include <QFile>

namespace {

QString fileDigest(const QString &path, QCryptographicHash::Algorithm algorithm)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return kCannotOpenFile;
    QCryptographicHash hash(algorithm);
    // A read error gives the marker rather than the digest of a partial file.
    if (!hash.addData(&file))
        return kCannotOpenFile;
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

QString GetFileMd5Hex(const QString &path)
{
    return fileDigest(path, QCryptographicHash::Md5);
}

QString GetFileSha256Hex(const QString &path)
{
    return fileDigest(path, QCryptographicHash::Sha256);
}

bool VerifyInstaller(const QString &path, const QString &crc, const QString &sha256)
{
    const QString md5 = GetFileMd5Hex(path);
    // The marker test keeps a crc equal to the marker text from matching an unreadable file; MD5
    // is compared case-sensitively.
    if (md5 == kCannotOpenFile || md5 != crc)
        return false;
    // An empty sha256 skips the second hash altogether.
    return sha256.isEmpty() || GetFileSha256Hex(path).compare(sha256, Qt::CaseInsensitive) == 0;
}
