#pragma once

#include <QString>
#include <QStringList>

// The print tool's arguments: the file to print as one element, and after
// it, as an element of its own, "CHARSET:" with the code of the file's bytes,
// and after that "TITLE:" with the paper's title, whole (a print file's name
// may have had to cut it). The tool is driven by the main program only for
// a print file it handed over: a "QORBIN..." file directly in the runtime
// folder.
struct QorbinCommandLine
{
    QString path;
    QString charset; // empty when none was given
    QString title;   // empty when none was given, or none a file name could hold
    bool driven = false;

    static QorbinCommandLine Parse(const QStringList &arguments);
};
