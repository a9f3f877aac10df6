#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The files of a folder whose names begin with prefix and end with suffix,
// in name order. Picked by hand, not with a name filter: QDir compiles (and
// JIT-compiles) a regular expression for a filter at every listing, and the
// start lists the window records and the string tables several times.
QStringList FolderFiles(const QString &folder, QStringView prefix, QStringView suffix);
