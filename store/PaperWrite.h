#pragma once

#include "common/WinTypes.h"
#include "platform/FileStamp.h"
#include "store/PaperText.h"

#include <QString>

#include <optional>

class CTextCodeConverter;

// One write of a paper's text into its file, as saving writes it: the text
// in the paper's code with its line ends, signature and held forms,
// through the atomic writer, with the file's new stamp and the hash of
// what was written. It reads and changes no record of the paper set, so a
// worker may run it while the window goes on; the paper set takes what it
// did afterwards on the window's thread (CFileSet::TakePaperWrite).
class PaperWrite
{
public:
    enum class Outcome {
        NotRun,
        Written,
        // The code cannot hold a character of the text: nothing written.
        CannotHold,
        // The paper is a link to nothing: nothing is made where it points.
        LinkTargetMissing,
        // A new paper's name is taken (errno EEXIST).
        Exists,
        // The writer refused (errno in error).
        Failed,
        // The file was no longer the one seen when the bytes were to
        // replace it (another program changed it, or took it away, while
        // they were made): nothing written.
        ChangedElsewhere,
    };

    // charset: the code the text is written in; create: a new paper,
    // written only where no file of that name is; updateTime: the file's
    // last write becomes the time of the write.
    // landing: where the paper was read (CFileSet's file seen), where
    // known: another user's link that leads elsewhere now is replaced,
    // never followed (AtomicFile::writeAsRead).
    PaperWrite(QString path, QString charset, PaperFormat format, bool create, bool updateTime,
               QString landing = {});

    // Encodes text and writes it. converter belongs to the calling thread.
    void Run(QString text, CTextCodeConverter &converter);
    // Run in its two steps: text in the paper's code (none where the code
    // cannot hold it, Outcome::CannotHold), then those bytes written.
    std::optional<QByteArray> Encode(QString text, CTextCodeConverter &converter);
    void Write(const QByteArray &bytes);

    const QString path;
    const QString charset;
    const PaperFormat format;
    const bool create;
    const bool updateTime;
    // The file the write replaces as it stood when the write was decided
    // (none: not looked at again): it is replaced only while it is still
    // that file, as it stood (Outcome::ChangedElsewhere otherwise).
    std::optional<FileStamp> seen;
    const QString landing;

    Outcome outcome = Outcome::NotRun;
    int error = 0;
    // What was written: its size and hash, the file's stamp after the write
    // and the last write it was given (with updateTime).
    qint64 size = 0;
    size_t hash = 0;
    std::optional<FileStamp> stamp;
    FILETIME written{};
    // The text the code could not hold, with the paper's line ends, for
    // the message that says which characters (CannotHold only).
    QString unheld;
};
