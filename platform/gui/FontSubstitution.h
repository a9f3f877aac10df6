#pragma once

#include <QFont>
#include <QString>

// The Windows font names that settings and box records carry, mapped onto
// the Japanese fonts installed here. One table serves every program.

// The family to use for a face name; names without an entry stay as they are.
// Fonts are made from this family, not from the Windows name: given a name
// it does not know, Qt first has fontconfig sort every font as that name's
// fallbacks (for each new size) and only then tries the substitute.
QString SubstituteFontFamily(const QString &face);

// A font of that face and point size, with its substitute.
QFont MakeFont(const QString &face, int pointSize);

// Registers the table with Qt, so that fonts made elsewhere from the Windows
// names (a style sheet, a font dialog) find their substitutes too.
void InstallFontSubstitutions();

// Where the desktop names no face of its own (Qt's stand-in "Sans Serif"),
// the programs' own text is in the Japanese UI face, "MS UI Gothic" at 9
// points, as on the system they come from. Their text is Japanese: in a
// Latin face every size of it needs a second, fallback font (found by
// fontconfig) for its Japanese letters. A face the desktop names is kept.
void UseUiFaceWhereTheDesktopNamesNone();
