#pragma once

#include <QString>

// Digests of a file's bytes as lower-case hexadecimal text.
QString GetFileMd5Hex(const QString &path);
QString GetFileSha256Hex(const QString &path);

// What a digest reads when the file cannot be opened.
inline const QString kCannotOpenFile = QStringLiteral("Can't Open File...");

// Whether the file is the installer the server described: its MD5 equals
// crc exactly (lower-case hex, as the server writes it) and, when sha256 is
// given, its SHA-256 equals that too (case ignored).
bool VerifyInstaller(const QString &path, const QString &crc, const QString &sha256);
