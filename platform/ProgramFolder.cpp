/*
 * Finds the running program's folder once through /proc/self/exe, lets tests put another folder in
 * its place, and builds and starts programs by absolute path from whichever folder is current.
 */
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

QString &standInFolder()
{
    // A function-local static, so it exists before its first use, even from another static's
    // initializer.
    static QString folder;
    return folder;
}

} // namespace

QString ProgramFolder()
{
    static const QString folder = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    return standInFolder().isEmpty() ? folder : standInFolder();
}

void UseProgramFolder(const QString &folder)
{
    standInFolder() = folder;
}

QString ProgramPath(const QString &program)
{
    return QDir(ProgramFolder()).filePath(program);
}

bool StartProgram(const QString &program, const QStringList &arguments)
{
    const QString path = ProgramPath(program);
    // The executable check refuses a missing or non-executable file before startDetached is tried.
    return QFileInfo(path).isExecutable() && QProcess::startDetached(path, arguments);
}
