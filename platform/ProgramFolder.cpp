#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

QString ProgramFolder()
{
    static const QString folder = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    return folder;
}

QString ProgramPath(const QString &program)
{
    return QDir(ProgramFolder()).filePath(program);
}
