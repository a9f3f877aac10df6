#pragma once

#include <QString>
#include <QStringView>

// Backslash escapes for texts kept one per line in our text files (string
// tables, settings): \n \r \t \\ \" and \xHH for other control characters.
namespace Escapes {

QString encode(QStringView text);
// An unknown escape is kept as written, backslash included.
QString decode(QStringView text);

} // namespace Escapes
