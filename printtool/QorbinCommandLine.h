#pragma once

#include <QString>
#include <QStringList>

// The print tool's arguments: the file to print as one element, and after
// it, as an element of its own, "CHARSET:" with the code of the file's bytes.
// The tool is driven by the main program only for a print file it handed
// over: a "QORBIN..." file directly in the runtime folder.
struct QorbinCommandLine
{
    QString path;
    QString charset; // empty when none was given
    bool driven = false;

    static QorbinCommandLine Parse(const QStringList &arguments);
};
