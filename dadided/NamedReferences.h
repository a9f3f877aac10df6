#pragma once

#include <QStringView>

// The named character references of HTML ("&amp;", "&NewLine;", the old
// ones without their ";").
namespace NamedReferences {

// The length of the longest name that text (the characters behind the "&")
// begins with, with the one or two characters it stands for; 0 for none.
qsizetype Match(QStringView text, char32_t &first, char32_t &second);

} // namespace NamedReferences
