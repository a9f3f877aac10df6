/*
 * Reads the server's version file and the installed one, both as text in "Key=value" lines.
 * OnlineOffer cuts the edition's section out with Section and reads its keys with Value;
 * LocalVersions reads keys from the whole local file. IsNewer compares the two through Number, and
 * InstallIdentifier keeps one random identifier in the settings.
 */
#include "updater/UpdateInfo.h"

#include "platform/VopaSet.h"
#include "platform/net/NetPolicy.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

const QString kVersion = QStringLiteral("Version=");
const QString kInstallerDate = QStringLiteral("InstallerDate=");
const QString kInstallerTime = QStringLiteral("InstallerTime=");
const QString kCrc = QStringLiteral("CRC=");
const QString kSha256 = QStringLiteral("SHA256=");
const QString kFileUrl = QStringLiteral("FileUrl=");
const QString kIdentifierKey = QStringLiteral("InstallId");

// Without this, files with CR LF line ends would leave a CR on every value and section header.
QStringView withoutCr(QStringView line)
{
    return line.endsWith(u'\r') ? line.chopped(1) : line;
}

} // namespace

std::optional<QString> UpdateInfo::Section(QStringView text, const QString &edition)
{
    const QString header = u'[' + edition + u']';
    QString region;
    bool inside = false;
    // Headers match after trimming; the first match opens the region and the next header ends the
    // search. Example: lines "[A]", "Version=2", "[B]" with edition A give "Version=2" plus a
    // newline.
    for (QStringView line : text.split(u'\n')) {
        line = withoutCr(line);
        if (line.trimmed().startsWith(u'[')) {
            if (inside)
                break;
            inside = line.trimmed() == header;
            continue;
        }
        if (inside)
            region += line.toString() + u'\n';
    }
    // A matching header with no lines after it gives an empty region, not none.
    if (!inside)
        return std::nullopt;
    return region;
}

std::optional<QString> UpdateInfo::Value(QStringView region, const QString &key)
{
    for (QStringView line : region.split(u'\n')) {
        line = withoutCr(line);
        // The key must start the line exactly, case included; the value after it is then trimmed.
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().toString();
    }
    return std::nullopt;
}

double UpdateInfo::Number(QStringView text)
{
    // Only the leading number counts, so "3.2.1" reads as 3.2.
    static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?)"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return 0;
    // QByteArray::toDouble reads the C form, never the locale's.
    return match.captured().trimmed().toLatin1().toDouble();
}

std::optional<UpdateInfo::Offer> UpdateInfo::OnlineOffer(QStringView text, const QString &edition)
{
    const std::optional<QString> section = Section(text, edition);
    if (!section)
        return std::nullopt;
    const std::optional<QString> version = Value(*section, kVersion);
    const std::optional<QString> crc = Value(*section, kCrc);
    const std::optional<QString> url = Value(*section, kFileUrl);
    if (!version || !crc || !url || version->isEmpty() || crc->isEmpty() || url->isEmpty())
        return std::nullopt;
    Offer offer;
    offer.versions.version = *version;
    offer.versions.installerDate = Value(*section, kInstallerDate).value_or(QString());
    offer.versions.installerTime = Value(*section, kInstallerTime).value_or(QString());
    offer.crc = *crc;
    offer.sha256 = Value(*section, kSha256).value_or(QString());
    offer.fileUrl = *url;
    return offer;
}

UpdateInfo::Versions UpdateInfo::LocalVersions(QStringView text)
{
    Versions local;
    local.version = Value(text, kVersion).value_or(QString());
    local.installerDate = Value(text, kInstallerDate).value_or(QString());
    local.installerTime = Value(text, kInstallerTime).value_or(QString());
    return local;
}

bool UpdateInfo::IsNewer(const Versions &online, const Versions &local)
{
    const double onlineNumber = Number(online.version);
    const double localNumber = Number(local.version);
    // Example: online "3.1" against local "3.05" gives 3.1 > 3.05, so newer; only equal numbers go
    // on to the dates.
    if (onlineNumber != localNumber)
        return onlineNumber > localNumber;
    if (online.installerDate.isEmpty())
        return false;
    // Dates compare as text, so both must use one fixed-width form; an empty local date sorts
    // before any online one.
    if (local.installerDate != online.installerDate)
        return local.installerDate < online.installerDate;
    // Equal dates need an online time; an empty local time sorts before any non-empty one.
    return !online.installerTime.isEmpty() && local.installerTime < online.installerTime;
}

QString UpdateInfo::InstallIdentifier()
{
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{40}$"));
    VopaSet &settings = VopaSet::instance();
    QString id = settings.getString(NetPolicy::kSection, kIdentifierKey);
    // Any stored value of another form, empty included, is replaced by a new one.
    if (form.match(id).hasMatch())
        return id;
    // Twenty random bytes give forty lower-case hex digits, the form checked above, so later
    // starts keep this one.
    QByteArray bytes(20, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    id = QString::fromLatin1(bytes.toHex());
    settings.writeString(NetPolicy::kSection, kIdentifierKey, id);
    return id;
}
