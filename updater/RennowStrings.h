#pragma once

#include "common/StringTable.h"

#include <QString>

#include <optional>

// Rennow's texts: from the language pack when one is loaded, else the
// program's own. A pack is the string-table file "Lang/Ren_<code>.tsv" in
// the program folder, taken by its absolute path, for a code of two or
// three lower-case letters only.
class RennowStrings
{
public:
    // Texts of the program: messages by their numbers, and the dialogs'.
    enum : int {
        kCannotRegister = 102,
        kNotConnected = 103,
        kNotAdministrator = 105,
        kDownloadFailed = 106,
        kUpToDate = 107,
        kDownloadCaption = 108,
        kInstallCaption = 109,
        kNameResolution = 120,
        kNotConfigured = 121,
        kBadAnswer = 122,
        kProgramsStillOpen = 123,
        kInstallerNotStarted = 124,
        kDownloadButton = 13301,
        kCancelButton = 13302,
        kDownloadQuestion = 13303,
        kLaterNote = 13304,
        kNoteMark = 13305,
        kInstallButton = 13401,
        kInstallQuestion = 13403,
        kTitle = 57344,
    };

    static bool IsLanguageCode(const QString &code);
    static QString PackPath(const QString &code);

    // False, with no pack in use, for a malformed code or a missing pack.
    bool LoadPack(const QString &code);
    void Unload() { m_pack.reset(); }
    bool HasPack() const { return m_pack.has_value(); }

    QString Text(int id) const;

private:
    std::optional<StringTable> m_pack;
};
