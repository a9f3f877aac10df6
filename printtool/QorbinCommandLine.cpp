/*
 * Reads the arguments by their place: the code counts only as the second element and the title
 * only as the third, each only after its mark. An empty list gives an empty path with driven
 * false.
 */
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
    // The title names the PDF file a print may go to: only a file name's
    // part is taken.
    if (arguments.size() > 2 && arguments[2].startsWith(VopaNames::kPrintTitleMark)) {
        const QString title = arguments[2].mid(VopaNames::kPrintTitleMark.size());
        // A title that fails this check, such as "a/b" or "..", leaves title empty.
        if (!title.contains(QLatin1Char('/')) && !title.contains(QChar(0)) && title != QLatin1String(".")
            && title != QLatin1String(".."))
            line.title = title;
    }
    line.driven = HandOffFile::isHandOffPath(line.path)
        && QFileInfo(line.path).fileName().startsWith(VopaNames::kPrintFilePrefix);
    return line;
}
