#pragma once

#include <QByteArray>
#include <QString>

// Whole files for fixtures and checks.
namespace TestFiles {

// The file's bytes, or "<missing>" when it cannot be read, so that a missing
// file never passes for an empty one.
QByteArray readFile(const QString &path);
// Writes bytes over path; a failure fails the test.
void writeFile(const QString &path, const QByteArray &bytes);

} // namespace TestFiles
