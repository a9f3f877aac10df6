#pragma once

#include <QByteArray>
#include <QString>

// Writing an edited page back as the paper's file, as the paper set does.
class IBrowserWriting
{
public:
    virtual ~IBrowserWriting() = default;

    // One backup copy per opening of the paper.
    virtual void MakeBackupCopy() = 0;
    // Converts and writes text as the paper's file, as the paper set does.
    virtual bool SavePaperText(const QString &text, const QString &path, bool updateTime, const QString &charset) = 0;
    // Writes bytes already in charset as the paper's file through the
    // atomic writer, marked as the frame's own change; with updateTime the
    // paper's record takes the new time and size, without it the file
    // keeps its last-write time; a non-empty charset is remembered for the
    // path. False, with errno telling why, when the file was not written (a
    // write-protected paper is never replaced).
    virtual bool WritePaperBytes(const QString &path, const QByteArray &bytes, const QString &charset,
                                 bool updateTime) = 0;
    // The bytes of the paper at path, read as the paper set reads a paper
    // to write it back: never from a file that a link put in the paper's
    // place since leads to. Empty where it cannot be read.
    virtual QByteArray ReadPaperBytes(const QString &path) = 0;
    // Files the paper again under the day of its last change when that day
    // changed.
    virtual void KeepDateEntry(const QString &path) = 0;
};
