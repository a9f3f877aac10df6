/*
 * Keeps the once-a-day record: RecordFor makes its bytes, LastCheckDay reads a day back out, and
 * IsDue compares that day with today. The two file functions apply these to the record file in the
 * work folder, writing it through AtomicFile.
 */
#include "updater/UpdateSchedule.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>

namespace {

constexpr qint64 kMaxRecord = 4096;
const QString kDayFormat = QStringLiteral("yyyyMMdd");

// The number in the leading decimal digits, 0 when there are none.
int leadingNumber(QStringView text)
{
    int value = 0;
    for (const QChar c : text) {
        // The cap stops the loop before the multiply can overflow an int.
        if (c < u'0' || c > u'9' || value > 100000)
            break;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

const QString UpdateSchedule::kRecordFile = QStringLiteral("update.txt");

std::optional<QDate> UpdateSchedule::LastCheckDay(QStringView record)
{
    QStringView day = record.left(8);
    const qsizetype mark = record.indexOf(u'd');
    if (mark >= 0) {
        // In the direct form "YYYYMMDD", CR LF, "YYYYMMDD d", the "d" is at index 19, so the
        // second day starts at 10; a text compare keeps the later day.
        const QStringView second = record.mid(qMax<qsizetype>(0, mark - 9), 8);
        if (second.compare(day) > 0)
            day = second;
    }
    // Non-digits read as 0, and QDate has no year, month or day 0, so a malformed record gives
    // none.
    const QDate date(leadingNumber(day.left(4)), leadingNumber(day.mid(4, 2)), leadingNumber(day.mid(6, 2)));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool UpdateSchedule::IsDue(QStringView record, QDate today)
{
    const std::optional<QDate> last = LastCheckDay(record);
    return !last || today > *last;
}

QByteArray UpdateSchedule::RecordFor(QDate today, bool direct)
{
    const QByteArray day = today.toString(kDayFormat).toLatin1();
    return direct ? day + "\r\n" + day + " d" : day;
}

bool UpdateSchedule::IsUpdateCheckDue(const QString &workFolder, QDate today)
{
    QFile file(QDir(workFolder).filePath(kRecordFile));
    if (!file.open(QIODevice::ReadOnly))
        return true;
    return IsDue(QString::fromLatin1(file.read(kMaxRecord)), today);
}

bool UpdateSchedule::WriteUpdateRecord(const QString &workFolder, QDate today, bool direct)
{
    // The folder is not created here; a missing one reports failure.
    if (!QDir(workFolder).exists())
        return false;
    return AtomicFile::writeOwn(QDir(workFolder).filePath(kRecordFile), RecordFor(today, direct));
}
