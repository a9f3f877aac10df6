#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

// The once-a-day rule of the automatic check, kept in "update.txt" in the
// tool's work folder: the day of the last check as eight digits YYYYMMDD;
// after a check the user asked for, that day again on a second line
// followed by " d". Days are local calendar days, compared as dates.
class UpdateSchedule
{
public:
    static const QString kRecordFile;

    // The day of the last check the record names: the later of its first
    // eight characters and the eight that begin nine before its first "d".
    // None when that text is no date.
    static std::optional<QDate> LastCheckDay(QStringView record);
    // Due unless the record names today or a later day; an empty or
    // unreadable record makes the check due.
    static bool IsDue(QStringView record, QDate today);
    static QByteArray RecordFor(QDate today, bool direct);

    static bool IsUpdateCheckDue(const QString &workFolder, QDate today);
    // Replaces the record; false when it could not be written.
    static bool WriteUpdateRecord(const QString &workFolder, QDate today, bool direct);
};
