#pragma once

#include <QByteArray>
#include <QString>

// A file's bytes in one piece; empty when it cannot be read.
QByteArray ReadWholeFile(const QString &path);
