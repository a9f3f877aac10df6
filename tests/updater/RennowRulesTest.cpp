// The update tool's rules as tables: its command line, the schedule days,
// the version files' sections and keys, and the comparison of versions.
#include "updater/RennowCommandLine.h"
#include "updater/RennowStrings.h"
#include "updater/UpdateInfo.h"
#include "updater/UpdateSchedule.h"

#include "common/StringTable.h"
#include "platform/VopaSet.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Each row gives an argument list and what Parse must report: the edition after "/version:",
// whether "Direct" and "/Mode:Manual" appear, which version file is read, and whether a language
// pack is wanted. The rows show that the file name gains "_lite" for the Lite edition and
// "_manual" for a manual check. An unknown edition such as "Other" still counts as a version
// switch but gives an empty edition. The lowercase "vopadesk" is kept as written and asks for a
// pack.
TEST(RennowCommandLine, EditionsSwitchesAndTheVersionFile)
{
    const struct
    {
        QStringList args;
        bool version;
        const char *edition;
        bool direct;
        bool manual;
        const char *file;
        bool pack;
    } cases[] = {
        {{"/version:Vopadesk"}, true, "Vopadesk", false, false, "version_auto.txt", false},
        {{"/version:Vopadesk2"}, true, "Vopadesk2", false, false, "version_auto.txt", false},
        {{"/version:Vopadesk Lite", "Direct"}, true, "Vopadesk Lite", true, false, "version_lite_auto.txt", false},
        {{"Direct", "/Mode:Manual", "/version:Vopadesk Lite"}, true, "Vopadesk Lite", true, true,
         "version_lite_manual.txt", false},
        {{"/version:Vopadesk", "Direct", "/Mode:Manual"}, true, "Vopadesk", true, true, "version_manual.txt", false},
        {{"/version:vopadesk"}, true, "vopadesk", false, false, "version_auto.txt", true},
        {{"/version:Other"}, true, "", false, false, "version_auto.txt", false},
        {{"Vopadesk", "Direct"}, false, "", true, false, "version_auto.txt", false},
        // Switches are whole elements: a longer element is no switch.
        {{"/version:Vopadesk", "NotDirect", "/Mode:Manually"}, true, "Vopadesk", false, false, "version_auto.txt",
         false},
        {{}, false, "", false, false, "version_auto.txt", false},
    };
    for (const auto &c : cases) {
        // The arguments are joined with '|', e.g. "/version:Vopadesk Lite|Direct", so a failing
        // row can be told apart from the others.
        SCOPED_TRACE(c.args.join(u'|').toStdString());
        const RennowCommandLine line = RennowCommandLine::Parse(c.args);
        EXPECT_EQ(line.HasVersion(), c.version);
        EXPECT_EQ(line.Edition(), QString::fromUtf8(c.edition));
        EXPECT_EQ(line.IsDirect(), c.direct);
        EXPECT_EQ(line.IsManual(), c.manual);
        EXPECT_EQ(line.VersionFile(), QString::fromUtf8(c.file));
        EXPECT_EQ(line.WantsLanguagePack(), c.pack);
    }
}

// IsDue compares the date in a record with today, 2024-03-10 here: "20240309" is due, while
// "20240310" and a future "20240317" are not. With two lines the later date counts, so
// "20240310\r\n20240309 d" is not due. A record without a valid eight-digit date ("2024031",
// "garbage!", the nonexistent 30 February) makes a check due.
TEST(UpdateSchedule, TheLastCheckIsTheLaterOfTheTwoDatesAndChecksRunOncePerCalendarDay)
{
    const QDate today(2024, 3, 10);
    const struct
    {
        const char *record;
        bool due;
    } cases[] = {
        {"", true},
        {"20240310", false},             // checked today
        {"20240309", true},              // yesterday
        {"20240317", false},             // a date next week postpones
        {"20240309\r\n20240310 d", false}, // the second line's day counts
        {"20240310\r\n20240309 d", false},
        {"20240308\r\n20240309 d", true},
        {"2024031", true},               // no date: check
        {"garbage!", true},
        {"20240230", true},              // no such day
        {"20231231", true},              // across the year
    };
    for (const auto &c : cases)
        EXPECT_EQ(UpdateSchedule::IsDue(QString::fromLatin1(c.record), today), c.due) << c.record;

    // The day after a record, at the end of a month with a 25-hour day
    // (Europe's autumn change), is the next calendar day.
    EXPECT_FALSE(UpdateSchedule::IsDue(u"20241027", QDate(2024, 10, 27)));
    EXPECT_TRUE(UpdateSchedule::IsDue(u"20241027", QDate(2024, 10, 28)));
    // Month end without a clock change: a record of 31 March is due on 1 April.
    EXPECT_TRUE(UpdateSchedule::IsDue(u"20240331", QDate(2024, 4, 1)));
}

// RecordFor gives one date line for an automatic check. For a user check (true) it adds a CR LF
// and the same date followed by " d". WriteUpdateRecord stores that text as update.txt in the
// given folder, and IsUpdateCheckDue reads it from there.
TEST(UpdateSchedule, RecordsOfAnAutomaticAndOfAUserCheck)
{
    const QDate today(2024, 3, 10);
    EXPECT_EQ(UpdateSchedule::RecordFor(today, false), QByteArray("20240310"));
    EXPECT_EQ(UpdateSchedule::RecordFor(today, true), QByteArray("20240310\r\n20240310 d"));

    QTemporaryDir dir;
    // The fresh temporary folder has no update.txt yet, so a check is due, as with the empty
    // record above.
    EXPECT_TRUE(UpdateSchedule::IsUpdateCheckDue(dir.path(), today));
    ASSERT_TRUE(UpdateSchedule::WriteUpdateRecord(dir.path(), today, true));
    EXPECT_EQ(TestFiles::readFile(dir.filePath("update.txt")), QByteArray("20240310\r\n20240310 d"));
    EXPECT_FALSE(UpdateSchedule::IsUpdateCheckDue(dir.path(), today));
    // The same record is old enough on the next day.
    EXPECT_TRUE(UpdateSchedule::IsUpdateCheckDue(dir.path(), today.addDays(1)));
    // No folder, no record.
    EXPECT_FALSE(UpdateSchedule::WriteUpdateRecord(dir.filePath("missing"), today, false));
}

// Section returns the text of the named edition's bracketed section, and Value looks there for a
// line that begins with the key, including its '='. The rows show that "OldVersion=" does not
// match "Version=", that the trailing CR of "2.97\r" is dropped, and that keys present only in
// another section stay absent.
TEST(UpdateInfo, OnlyTheEditionsOwnSectionAndLinesThatBeginWithTheKey)
{
    const QString answer = QStringLiteral("[Vopadesk2]\n"
                                          "Version=3.10\n"
                                          "CRC=aaaa\n"
                                          "FileUrl=https://u.example/v2.exe\n"
                                          "[Vopadesk]\n"
                                          "OldVersion=1.0\n"
                                          "Version=2.97\r\n"
                                          "InstallerDate=20240301\n"
                                          "CRC=bbbb\n"
                                          "FileUrl=https://u.example/setup.exe\n"
                                          "[Vopadesk Lite]\n"
                                          "Version=9.99\n"
                                          "SHA256=cccc\n");
    const struct
    {
        const char *edition;
        const char *key;
        const char *value; // null: no value
    } cases[] = {
        {"Vopadesk", "Version=", "2.97"},            // not "OldVersion=", no CR
        {"Vopadesk", "InstallerDate=", "20240301"},
        {"Vopadesk", "InstallerTime=", nullptr},     // not taken from another section
        {"Vopadesk", "SHA256=", nullptr},
        {"Vopadesk2", "Version=", "3.10"},
        {"Vopadesk Lite", "CRC=", nullptr},
        {"Vopadesk Lite", "Version=", "9.99"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.edition) + " " + c.key);
        // ASSERT ends the row when the edition's section is missing, before Value would be given
        // an empty optional.
        const std::optional<QString> section = UpdateInfo::Section(answer, QString::fromUtf8(c.edition));
        ASSERT_TRUE(section.has_value());
        const std::optional<QString> value = UpdateInfo::Value(*section, QString::fromUtf8(c.key));
        if (c.value)
            EXPECT_EQ(value.value_or(QStringLiteral("<none>")), QString::fromUtf8(c.value));
        else
            EXPECT_FALSE(value.has_value());
    }
    EXPECT_FALSE(UpdateInfo::Section(answer, QStringLiteral("Other")).has_value());
    // An empty edition name finds no section either.
    EXPECT_FALSE(UpdateInfo::Section(answer, QString()).has_value());

    // An offer needs the section and its Version, CRC and FileUrl.
    EXPECT_TRUE(UpdateInfo::OnlineOffer(answer, QStringLiteral("Vopadesk")).has_value());
    // Lite's section has Version and SHA256 but no CRC or FileUrl, so it yields no offer.
    EXPECT_FALSE(UpdateInfo::OnlineOffer(answer, QStringLiteral("Vopadesk Lite")).has_value());
    EXPECT_FALSE(UpdateInfo::OnlineOffer(answer, QStringLiteral("Other")).has_value());
    // The Vopadesk offer carries its own section's CRC and FileUrl, not those of the Vopadesk2
    // section above it.
    const auto offer = UpdateInfo::OnlineOffer(answer, QStringLiteral("Vopadesk"));
    EXPECT_EQ(offer->crc, QStringLiteral("bbbb"));
    EXPECT_EQ(offer->fileUrl, QStringLiteral("https://u.example/setup.exe"));

    // The local file has no sections; a last line without a break counts.
    const UpdateInfo::Versions local =
        UpdateInfo::LocalVersions(u"InstallerDate=20240101\r\nInstallerTime=1200\r\nVersion=2.96");
    // Version stands on the last line without a line break and is still read; the CR LF of the
    // other lines is not part of the values.
    EXPECT_EQ(local.version, QStringLiteral("2.96"));
    EXPECT_EQ(local.installerTime, QStringLiteral("1200"));
}

// IsNewer compares the online and the local Versions, each holding a version, an installer date
// and an installer time. The version decides first, as a number: "2.10" reads as 2.1, which is
// below 2.9. An empty local version counts as 0. Only the leading number is read, so "abc" is 0
// and "1e1" is 10, which beats 9.5. On equal versions the date and then the time decide as text,
// so "10" sorts before "9". An empty online date gives no update.
TEST(UpdateInfo, VersionsCompareAsNumbersDatesAndTimesAsText)
{
    const struct
    {
        const char *online[3];
        const char *local[3];
        bool newer;
    } cases[] = {
        {{"2.97", "", ""}, {"2.96", "", ""}, true},
        {{"2.96", "20240302", ""}, {"2.96", "20240301", ""}, true},
        {{"2.96", "20240301", "1200"}, {"2.96", "20240301", "1300"}, false},
        {{"2.96", "20240301", "1300"}, {"2.96", "20240301", "1200"}, true},
        {{"2.95", "29991231", "2359"}, {"2.96", "20000101", "0000"}, false},
        {{"2.96", "10", ""}, {"2.96", "9", ""}, false}, // dates compare as text
        {{"2.10", "", ""}, {"2.9", "", ""}, false},     // versions as numbers
        {{"3", "", ""}, {"", "", ""}, true},            // nothing installed is 0
        {{"2.96abc", "", ""}, {"2.95", "", ""}, true},  // the leading number
        {{"abc", "", ""}, {"0", "", ""}, false},
        {{"1e1", "", ""}, {"9.5", "", ""}, true},
        {{"2.96", "", ""}, {"2.96", "20240301", ""}, false}, // no online date: no update
        {{"2.96", "20240301", ""}, {"2.96", "20240301", ""}, false},
    };
    // The locale's decimal comma must not matter.
    const QLocale previous;
    // German uses a decimal comma, so the cases run under a locale where locale-aware parsing of
    // "2.97" would differ.
    QLocale::setDefault(QLocale(QLocale::German));
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.online[0]) + " vs " + c.local[0]);
        const UpdateInfo::Versions online{QString::fromUtf8(c.online[0]), QString::fromUtf8(c.online[1]),
                                          QString::fromUtf8(c.online[2])};
        const UpdateInfo::Versions local{QString::fromUtf8(c.local[0]), QString::fromUtf8(c.local[1]),
                                         QString::fromUtf8(c.local[2])};
        EXPECT_EQ(UpdateInfo::IsNewer(online, local), c.newer);
    }
    // Restoring the saved default keeps the German locale from reaching later tests in the same
    // process.
    QLocale::setDefault(previous);
    // Number skips leading blanks and stops at the first character that cannot continue the
    // number: " 2.97x" gives 2.97, and "2,97" stops at the comma, giving 2.0.
    EXPECT_DOUBLE_EQ(UpdateInfo::Number(u" 2.97x"), 2.97);
    EXPECT_DOUBLE_EQ(UpdateInfo::Number(u"2,97"), 2.0);
}

// InstallIdentifier gives 40 lowercase hex digits and keeps them in the settings file chosen by
// VopaSet::useFile. A second call on the same file returns the same value, and a fresh file gets a
// different one.
TEST(UpdateInfo, TheIdentifierIsRandomFortyHexDigitsKeptPerInstallation)
{
    QTemporaryDir dir;
    VopaSet::useFile(dir.filePath(QStringLiteral("registry.ini")));
    const QString id = UpdateInfo::InstallIdentifier();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{40}$")).match(id).hasMatch()) << id.toStdString();
    EXPECT_EQ(UpdateInfo::InstallIdentifier(), id);
    VopaSet::useFile(dir.filePath(QStringLiteral("other.ini")));
    EXPECT_NE(UpdateInfo::InstallIdentifier(), id);
}

TEST(RennowStrings, APackIsTakenFromTheProgramFolderForAPlainLanguageCodeOnly)
{
    // Rejected codes include the empty one, a single letter, four letters, uppercase, path parts,
    // a blank, a line break and a file name. Each fails and leaves no pack loaded.
    for (const char *code : {"", "j", "jpnx", "JPN", "../x", "en/", "e n", "en\n", "ja.tsv"}) {
        RennowStrings strings;
        EXPECT_FALSE(strings.LoadPack(QString::fromUtf8(code))) << code;
        EXPECT_FALSE(strings.HasPack());
    }
    // PackPath gives an absolute path even for a code that has no file.
    EXPECT_TRUE(QFileInfo(RennowStrings::PackPath(QStringLiteral("en"))).isAbsolute());

    // A pack of this program folder: its texts first, the program's own for
    // the rest.
    const QString pack = RennowStrings::PackPath(QStringLiteral("zz"));
    // The pack's folder may not exist yet, so it is created. The guard then removes the file and
    // the folder on every exit, including a failed ASSERT.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(pack).path()));
    const auto cleanup = qScopeGuard([&pack] {
        QFile::remove(pack);
        QDir().rmdir(QFileInfo(pack).path());
    });
    // The pack has one entry per line: a number, a tab, then the text, which is read back below
    // through kDownloadFailed.
    TestFiles::writeFile(pack, "106\tThe installer could not be downloaded.\n");
    // setProgram picks the program whose own texts fill in whatever the pack lacks, as kTitle
    // shows.
    StringTable::setProgram(QStringLiteral("rennow"));
    RennowStrings strings;
    // A code with no pack file fails and does not stop the next load.
    EXPECT_FALSE(strings.LoadPack(QStringLiteral("yy")));
    ASSERT_TRUE(strings.LoadPack(QStringLiteral("zz")));
    EXPECT_EQ(strings.Text(RennowStrings::kDownloadFailed), QStringLiteral("The installer could not be downloaded."));
    EXPECT_EQ(strings.Text(RennowStrings::kTitle), QStringLiteral("Vopa"));
    // Unload drops the pack, so Text falls back to the program's own Japanese text.
    strings.Unload();
    EXPECT_EQ(strings.Text(RennowStrings::kDownloadFailed),
              QStringLiteral("正常にインストーラーをダウンロードできませんでした。"));
}
