#pragma once

#include <QDate>
#include <QString>

// FormatDateString: a date as the programs write it into papers (the
// editor's date command, the capture appendix). The date formats of the
// options come with them; until then the default, "%Y年%!m月%!d日（%w）".
QString FormatDateString(const QDate &date);
