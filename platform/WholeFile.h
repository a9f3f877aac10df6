#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// The largest paper the programs read: the editor holds no more text and
// still answers (the roads that read a paper whole take its bytes, its text
// twice over and the editor's copy at once). Shared by every program, so a
// paper one of them refuses is refused by all.
inline constexpr qint64 kLargestPaperBytes = 64 * 1024 * 1024;

// A file's bytes in one piece, read only where they are no more than a
// bound: decided from the file's size before a byte is read, and held to
// while it is read, so that a file that grows meanwhile (or a device that
// never ends) is given up as too large after no more than the bound.
class WholeFile
{
public:
    enum class Outcome { Read, Unreadable, TooLarge };
    struct Bytes
    {
        Outcome outcome = Outcome::Unreadable;
        QByteArray bytes; // empty unless read
        bool read() const { return outcome == Outcome::Read; }
        bool tooLarge() const { return outcome == Outcome::TooLarge; }
    };

    static Bytes read(const QString &path, qint64 maxBytes = kLargestPaperBytes);
    // The rest of a file open for reading.
    static Bytes read(QFile &file, qint64 maxBytes = kLargestPaperBytes);
    // Whether the file at path holds more than maxBytes, from its size.
    static bool isTooLarge(const QString &path, qint64 maxBytes = kLargestPaperBytes);
};

// A file's bytes in one piece; empty when it cannot be read or holds more
// than a paper may.
QByteArray ReadWholeFile(const QString &path);
