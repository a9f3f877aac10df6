/*
 * Writes a date with the Japanese locale's year, month, day and short weekday.
 */
#include "common/DateText.h"

#include <QLocale>

QString FormatDateString(const QDate &date)
{
    return QLocale(QLocale::Japanese).toString(date, QStringLiteral("yyyy年M月d日（ddd）"));
}
