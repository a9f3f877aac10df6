#pragma once

#include "tests/support/TestFiles.h"
#include "tests/support/TestWait.h"

#include <QFile>
#include <QStringList>

// A stand-in program: it writes the arguments it was given, one a line,
// into "<itself>.args", which is complete once it is there.
inline QString makeRecorder(const QString &path)
{
    return TestFiles::writeScript(path, "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.part\"\n"
                                        "mv \"$0.part\" \"$0.args\"\n");
}

// What the stand-in at path was started with; "<not started>" when it was not.
inline QStringList recordedArguments(const QString &path)
{
    const QString record = path + QStringLiteral(".args");
    if (!WaitUntil([&] { return QFile::exists(record); }))
        return {QStringLiteral("<not started>")};
    QStringList lines = QString::fromUtf8(TestFiles::readFile(record)).split(u'\n');
    lines.removeLast();
    QFile::remove(record);
    return lines;
}
