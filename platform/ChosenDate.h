#pragma once

#include "common/DateFormat.h"

#include <QDateTime>
#include <QString>

// The date text of every program: a format, else the one chosen in the
// options (Setting/Date, else the default format), for a moment the caller
// gives. The main program keeps strftime's names in the C locale, the
// capture station in Japanese.
namespace ChosenDate {

QString FormatDateString(const QDateTime &when, DateFormat::Names names, const QString &format = QString());

} // namespace ChosenDate
