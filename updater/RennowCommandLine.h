#pragma once

#include <QString>
#include <QStringList>

// What Rennow is asked to do, from its argument elements: "/version:" with
// the edition glued to it ("/version:Vopadesk"), then "Direct" for a check
// the user asked for and "/Mode:Manual" for the manual version list, each an
// element of its own.
class RennowCommandLine
{
public:
    static RennowCommandLine Parse(const QStringList &args);

    // Without "/version:" the program ends without checking.
    bool HasVersion() const { return m_hasVersion; }
    // The first of "Vopadesk2", "Vopadesk Lite", "Vopadesk", "vopadesk"
    // that the version element holds; empty when none.
    const QString &Edition() const { return m_edition; }
    bool IsDirect() const { return m_direct; }
    bool IsManual() const { return m_manual; }
    // The lower-case edition asks for the language pack at start.
    bool WantsLanguagePack() const { return m_version.contains(QStringLiteral("vopadesk")); }
    // The version file on the server: auto or manual list, Lite or not.
    QString VersionFile() const;

private:
    bool m_hasVersion = false;
    QString m_version; // the text after "/version:"
    QString m_edition;
    bool m_direct = false;
    bool m_manual = false;
};
