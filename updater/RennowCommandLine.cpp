/*
 * Reads the update tool's switches into the version text, the direct and manual flags, and the
 * edition named in the version text. VersionFile then picks one of four file names from the manual
 * flag and whether the version text names the Lite edition.
 */
#include "updater/RennowCommandLine.h"

#include "common/Switches.h"

RennowCommandLine RennowCommandLine::Parse(const QStringList &args)
{
    RennowCommandLine line;
    for (const QString &arg : args) {
        // Only the first version switch counts; its value is whatever follows the prefix.
        if (!line.m_hasVersion && arg.startsWith(VopaSwitches::kRennowVersion)) {
            line.m_hasVersion = true;
            line.m_version = arg.mid(VopaSwitches::kRennowVersion.size());
        }
        // Each flag is set when any argument equals its switch exactly.
        line.m_direct = line.m_direct || arg == VopaSwitches::kRennowDirect;
        line.m_manual = line.m_manual || arg == VopaSwitches::kRennowManual;
    }
    // Tested in this order, so the longer names win over "Vopadesk".
    for (const char *edition : {"Vopadesk2", "Vopadesk Lite", "Vopadesk", "vopadesk"}) {
        if (line.m_version.contains(QLatin1String(edition))) {
            line.m_edition = QLatin1String(edition);
            break;
        }
    }
    return line;
}

QString RennowCommandLine::VersionFile() const
{
    // A manual run with "Vopadesk Lite 2.0" gives "version_lite_manual.txt"; an automatic run with
    // "Vopadesk2 3.1" gives "version_auto.txt".
    const bool lite = m_version.contains(QStringLiteral("Vopadesk Lite"));
    if (m_manual)
        return lite ? QStringLiteral("version_lite_manual.txt") : QStringLiteral("version_manual.txt");
    return lite ? QStringLiteral("version_lite_auto.txt") : QStringLiteral("version_auto.txt");
}
