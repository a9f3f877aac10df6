#include "linkconv/MarliskCommandLine.h"

#include "common/Switches.h"

MarliskCommandLine MarliskCommandLine::Parse(const QStringList &arguments)
{
    MarliskCommandLine line;
    line.zoneOnly = arguments.contains(VopaSwitches::kMarliskMark);
    line.relativeOnly = !line.zoneOnly && arguments.contains(VopaSwitches::kMarliskImages);
    for (const QString &argument : arguments) {
        if (argument != VopaSwitches::kMarliskMark && argument != VopaSwitches::kMarliskImages) {
            line.file = argument;
            break;
        }
    }
    return line;
}

QStringList MarliskCommandLine::Arguments(const QString &withFile) const
{
    QStringList arguments;
    if (zoneOnly)
        arguments << VopaSwitches::kMarliskMark;
    else if (relativeOnly)
        arguments << VopaSwitches::kMarliskImages;
    if (!withFile.isEmpty())
        arguments << withFile;
    return arguments;
}
