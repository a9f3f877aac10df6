#pragma once

#include <QStringView>

#include <span>

// The named character references of HTML ("&amp;", "&NewLine;", the old
// ones without their ";").
namespace NamedReferences {

struct Entry
{
    const char *name; // with its ";", or one of the old names without
    char32_t first;
    char32_t second; // 0 for most
};

// Every reference, in the order of their names' bytes (the order Match
// searches them in).
std::span<const Entry> Table();

// The length of the longest name that text (the characters behind the "&")
// begins with, with the one or two characters it stands for; 0 for none.
qsizetype Match(QStringView text, char32_t &first, char32_t &second);

} // namespace NamedReferences
