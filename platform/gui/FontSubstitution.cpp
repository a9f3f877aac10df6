/*
 * One static table of Windows face names and their installed substitutes backs every function
 * here: lookups for fonts made here, registration with Qt for fonts made elsewhere, and the
 * application font chosen where the desktop names none.
 */
#include "platform/gui/FontSubstitution.h"

#include <QGuiApplication>
#include <QHash>

namespace {

const QHash<QString, QString> &substitutions()
{
    // Built once, on first use; keys match exactly, so a name that differs in full-width or
    // half-width letters needs an entry of its own.
    static const QHash<QString, QString> table{
        {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic")},
        {QStringLiteral("MS ゴシック"), QStringLiteral("IPAGothic")},
        {QStringLiteral("MS Gothic"), QStringLiteral("IPAGothic")},
        {QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho")},
        {QStringLiteral("MS 明朝"), QStringLiteral("IPAMincho")},
        {QStringLiteral("MS Mincho"), QStringLiteral("IPAMincho")},
        {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")},
        {QStringLiteral("MS Pゴシック"), QStringLiteral("IPAPGothic")},
        {QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic")},
        {QStringLiteral("MS UI Gothic"), QStringLiteral("IPAPGothic")},
        {QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("IPAPMincho")},
        {QStringLiteral("MS P明朝"), QStringLiteral("IPAPMincho")},
    };
    return table;
}

} // namespace

QString SubstituteFontFamily(const QString &face)
{
    // value(face, face) hands back the face itself when it has no entry, so "Arial" stays "Arial".
    return substitutions().value(face, face);
}

QFont MakeFont(const QString &face, int pointSize)
{
    QFont font(SubstituteFontFamily(face));
    // A zero or negative size leaves the font's default size.
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}

void InstallFontSubstitutions()
{
    const auto &table = substitutions();
    for (auto it = table.begin(); it != table.end(); ++it)
        QFont::insertSubstitution(it.key(), it.value());
}

void UseUiFaceWhereTheDesktopNamesNone()
{
    if (QGuiApplication::font().family() != QLatin1String("Sans Serif"))
        return;
    QGuiApplication::setFont(MakeFont(QStringLiteral("MS UI Gothic"), 9));
}
