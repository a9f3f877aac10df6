/*
 * Formats a moment with the given format, or, when that is empty, with the profile's Setting/Date
 * value passed through DateFormat::ChosenFormat.
 */
#include "platform/ChosenDate.h"

#include "platform/VopaSet.h"

namespace ChosenDate {

QString FormatDateString(const QDateTime &when, DateFormat::Names names, const QString &format)
{
    QString chosen = format;
    if (chosen.isEmpty()) {
        __GetProfileString(QStringLiteral("Setting"), QStringLiteral("Date"), chosen);
        chosen = DateFormat::ChosenFormat(chosen);
    }
    return DateFormat::FormatDateString(chosen, when, names);
}

} // namespace ChosenDate
