#pragma once

#include <QFont>
#include <QString>

// The Windows font names that settings and box records carry, mapped onto
// the Japanese fonts installed here. One table serves every program.

// The family to use for a face name; names without an entry stay as they are.
QString SubstituteFontFamily(const QString &face);

// A font of that face and point size, with its substitute.
QFont MakeFont(const QString &face, int pointSize);

// Registers the table with Qt, so that fonts made elsewhere from the Windows
// names find their substitutes too.
void InstallFontSubstitutions();
