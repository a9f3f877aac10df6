#pragma once

#include "platform/WholeFile.h"

#include <QByteArray>
#include <QtGlobal>

#include <sys/stat.h>

class TempFile;

// The in-place road. A paper of another user's that this user may write
// (through the group or an access list entry) cannot be replaced by a file
// of this user's, which could not be given its owner and group: it is
// written in place. Its new bytes are first kept whole beside it, with its
// old bytes, its name and where it lies (device, inode), in a hidden redo
// record ".<name>.voparedo-XXXXXX", held locked by its writer; a writer
// killed in the middle leaves the record for the next sweep of the folder
// to finish the write from.
//
// Such a record is an order to write into a paper, so it is trusted only
// where it is the user's alone: a plain file of this user's, with one name,
// that no one else may write, and no larger than a record can be. It is
// made so (0600, without an access list entry, whatever the paper's rights
// or the folder's default list): no one else can give it a second name,
// fill it or grow it. Any other file of that name is left alone and never
// acted on.
class RedoRecord
{
public:
    static constexpr char kMark[] = ".voparedo-";
    // The largest record: the largest paper's new and old bytes, a file's
    // name and the trailer.
    static constexpr qint64 kLargestBytes = 2 * kLargestPaperBytes + 255 + 36;

    // Writes data over the paper name in the folder open as folderFd: old
    // is its status, oldFd the paper open for reading. temp, of this user's
    // alone and holding data, becomes the record first and goes after.
    // False, with errno set, where nothing could be written (EFBIG for more
    // than a paper may hold) or the write stopped (its record then stays).
    static bool writeInPlace(TempFile &temp, int folderFd, const QByteArray &name, int oldFd,
                             const struct stat &old, const QByteArray &data, quint32 windowsMarks);

    // What the sweep did with a record.
    enum class Outcome {
        Finished, // the paper holds the record's text; the record went
        Outdated, // the paper was written since, went or cannot be written
        Left,     // not ours to act on, held by its writer, or not now
    };
    // A save the sweep could not finish: the user's text is to be kept
    // elsewhere before the record goes (forget).
    struct Unfinished
    {
        QByteArray record; // its name in the folder
        QByteArray paper;  // the paper's name in the folder
        QByteArray typing; // the text the save was to write
        dev_t device = 0;  // the record's own
        ino_t inode = 0;
    };
    // Finishes the write whose record a killed writer of ours left in the
    // folder: the paper it names, still the same file and still holding
    // what the write left (the new bytes up to a point, the old after it),
    // gets the record's bytes, and the record goes. Where the paper was
    // written since, or went, or is another file now, the record stays and
    // unfinished (when given) gets what it holds.
    static Outcome settle(int folderFd, const QByteArray &name, Unfinished *unfinished = nullptr);
    // Removes the record of an unfinished save, once its text is kept
    // elsewhere: only while it is still that record, ours alone.
    static bool forget(int folderFd, const Unfinished &unfinished);

    // Whether a file name has the form of a record.
    static bool isRecordName(const QByteArray &name);
    // A stand-in for tests: pieceWritten, when given, runs after each piece
    // of an in-place write (a test kills the process there).
    static void watchPieces(void (*pieceWritten)());
};
