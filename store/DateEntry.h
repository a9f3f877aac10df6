#pragma once

#include <QString>

#include <optional>

// One paper event of the date index: when and how large the paper was at
// its last write, and where it lies: its box by id and its path below the
// box folder. Entries compare field by field, so a box renamed or a path
// holding a comma never confuses one paper with another.
//
// Its text form, the one shown and stored, is "hhmmss,seconds,size,box
// path": the box path begins with the box's name, in which "\" and "/" are
// escaped with "\", followed by "/" and the path below the box folder. The
// first three fields are numbers, so the box path is everything after the
// third comma and reads back whatever it holds.
struct DateEntry
{
    QString dayKey;     // local day of the write, "yyyyMMdd"
    QString time;       // local time of the write, "hhmmss"
    qint32 seconds = 0; // the write in seconds since 1970, low 32 bits
    qint32 size = 0;    // low 32 bits of the size
    int boxId = 0;
    QString path;       // below the box folder, "/" between folders

    bool operator==(const DateEntry &other) const = default;

    QString FileName() const;
    // The file name up to its last dot; the whole name when it has none.
    QString Title() const;
    // The file name's extension with its dot; empty when it has none (a
    // leading dot starts no extension).
    QString Ext() const;
    // The same as a view into path.
    QStringView ExtView() const;

    // The text form with the box called boxName.
    QString Text(const QString &boxName) const;
    // An entry's text read back; boxName takes the box's name, the entry
    // every other field but the day and the box id. Nothing when text is no
    // entry.
    static std::optional<DateEntry> Parse(const QString &text, QString *boxName);
};
