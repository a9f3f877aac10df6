#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The version files: "OnlineUpdateInfo.txt", the server's answer with one
// "[edition]" section per edition, and "LocalVersion.txt", which the
// installer leaves in the install folder. Both hold lines "Key=value".
class UpdateInfo
{
public:
    // What decides "newer": the version as a number, then the installer's
    // date, then its time, both compared as text.
    struct Versions
    {
        QString version;
        QString installerDate;
        QString installerTime;
    };

    // What the server offers an edition.
    struct Offer
    {
        Versions versions;
        QString crc;      // MD5 of the installer, lower-case hex
        QString sha256;   // when the server gives one
        QString fileUrl;
    };

    // The lines of the edition's own section, from its "[edition]" line to
    // the next section; none when the answer has no such section.
    static std::optional<QString> Section(QStringView text, const QString &edition);
    // The value of the first line that begins with key ("Version="), to the
    // end of that line; none when no line does.
    static std::optional<QString> Value(QStringView region, const QString &key);
    // The leading number of a version text, read the same way whatever the
    // locale; 0 when the text begins with none.
    static double Number(QStringView text);

    // The edition's offer; none when its section or one of the keys that an
    // update needs (Version, CRC, FileUrl) is missing.
    static std::optional<Offer> OnlineOffer(QStringView text, const QString &edition);
    // The installed version; missing keys read as empty, that is version 0.
    static Versions LocalVersions(QStringView text);
    // Whether online is newer than local. Equal versions need both dates,
    // and equal dates both times, from the server.
    static bool IsNewer(const Versions &online, const Versions &local);

    // The identifier the update request carries: 40 lower-case hexadecimal
    // digits, random, made once per installation and kept in the settings.
    static QString InstallIdentifier();
};
