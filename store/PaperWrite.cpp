#include "store/PaperWrite.h"

#include "common/FileTime.h"
#include "platform/AtomicFile.h"
#include "platform/FileAttributes.h"

#include <QFileInfo>

#include <cerrno>

PaperWrite::PaperWrite(QString pathIn, QString charsetIn, PaperFormat formatIn, bool createIn, bool updateTimeIn)
    : path(std::move(pathIn))
    , charset(std::move(charsetIn))
    , format(std::move(formatIn))
    , create(createIn)
    , updateTime(updateTimeIn)
{
}

void PaperWrite::Run(QString text, CTextCodeConverter &converter)
{
    if (const std::optional<QByteArray> bytes = Encode(std::move(text), converter))
        Write(*bytes);
}

std::optional<QByteArray> PaperWrite::Encode(QString text, CTextCodeConverter &converter)
{
    std::optional<QByteArray> bytes = PaperText::Encode(converter, std::move(text), charset, format, &unheld);
    if (!bytes)
        outcome = Outcome::CannotHold;
    return bytes;
}

void PaperWrite::Write(const QByteArray &bytes)
{
    // A paper that is a link is written where the link points, which must
    // be there: no file is made in a place the user never chose.
    const QString target = AtomicFile::landingPath(path);
    if (!create && target != path && !QFileInfo::exists(target)) {
        outcome = Outcome::LinkTargetMissing;
        return;
    }
    // Written beside the paper and put in its place in one step: a failed
    // write leaves the paper as it was, with its creation time. A new
    // paper never takes the place of a file that is already there, nor
    // does the write take the place of another program's change.
    bool changed = false;
    const bool landed = create ? AtomicFile::create(path, bytes)
        : seen                 ? AtomicFile::writeOverSeen(path, bytes, *seen, &changed)
                               : AtomicFile::write(path, bytes);
    if (!landed) {
        error = errno;
        outcome = changed                    ? Outcome::ChangedElsewhere
            : create && error == EEXIST ? Outcome::Exists
                                        : Outcome::Failed;
        return;
    }
    if (updateTime) {
        written = FileTime::now();
        FileAttributes::setLastWriteTime(path, written);
    }
    size = bytes.size();
    hash = qHash(bytes);
    stamp = FileStamp::of(path);
    outcome = Outcome::Written;
}
