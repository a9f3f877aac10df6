/*
 * Takes each text from the loaded language pack when it has that number, else from the program's
 * own strings.
 */
#include "updater/RennowStrings.h"

#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

bool RennowStrings::IsLanguageCode(const QString &code)
{
    static const QRegularExpression form(QStringLiteral("^[a-z]{2,3}$"));
    return form.match(code).hasMatch();
}

QString RennowStrings::PackPath(const QString &code)
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("Lang/Ren_") + code + QStringLiteral(".tsv"));
}

bool RennowStrings::LoadPack(const QString &code)
{
    // The old pack goes first, so a failed load leaves no pack in use rather than the previous
    // one.
    m_pack.reset();
    if (!IsLanguageCode(code) || !QFileInfo(PackPath(code)).isFile())
        return false;
    m_pack = StringTable::loadFile(PackPath(code));
    return true;
}

QString RennowStrings::Text(int id) const
{
    // A pack without this id falls back for this text only.
    if (m_pack && m_pack->contains(id))
        return m_pack->text(id);
    return LoadString(id);
}
