#include "printtool/QorbinCommandLine.h"

#include "common/Names.h"
#include "platform/ipc/HandOffFile.h"

#include <QFileInfo>

QorbinCommandLine QorbinCommandLine::Parse(const QStringList &arguments)
{
    QorbinCommandLine line;
    if (arguments.isEmpty())
        return line;
    line.path = arguments.first();
    if (arguments.size() > 1 && arguments[1].startsWith(VopaNames::kPrintCharsetMark))
        line.charset = arguments[1].mid(VopaNames::kPrintCharsetMark.size());
    line.driven = HandOffFile::isHandOffPath(line.path)
        && QFileInfo(line.path).fileName().startsWith(VopaNames::kPrintFilePrefix);
    return line;
}
