#include "store/PaperWrite.h"

#include "common/FileTime.h"
#include "platform/AtomicFile.h"
#include "platform/FileAttributes.h"

#include <QFileInfo>

#include <cerrno>

PaperWrite::PaperWrite(QString pathIn, QString charsetIn, PaperFormat formatIn, bool createIn, bool updateTimeIn,
                       QString landingIn)
    : path(std::move(pathIn))
    , charset(std::move(charsetIn))
    , format(std::move(formatIn))
    , create(createIn)
    , updateTime(updateTimeIn)
    , landing(std::move(landingIn))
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
    // be there: no file is made in a place the user never chose. Another
    // user's link put in the paper's place since it was read, leading
    // elsewhere, is never followed: the paper takes its name back.
    const QString target = AtomicFile::landingPath(path);
    const bool followed = AtomicFile::followsAsRead(path, landing);
    if (!create && followed && target != path && !QFileInfo::exists(target)) {
        outcome = Outcome::LinkTargetMissing;
        return;
    }
    // Written beside the paper and put in its place in one step: a failed
    // write leaves the paper as it was, with its creation time. A new
    // paper never takes the place of a file that is already there, nor
    // does the write take the place of another program's change.
    bool changed = false;
    const bool landed = create ? AtomicFile::create(path, bytes)
        : seen                 ? AtomicFile::writeOverSeen(path, bytes, *seen, &changed, nullptr, landing)
                               : AtomicFile::writeAsRead(path, bytes, landing);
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
