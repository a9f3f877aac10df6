/*
 * Keeps paper backups as files in one folder. Every making first goes through IsUsable, then names
 * the file from a local time and a title with BackupName, then stamps both its write and creation
 * times with that time through StampMade. CopyPaper makes one attempt under the unnumbered name,
 * while NewBackup, behind WriteBackup and KeepCopy, moves on to numbered names while the name is
 * taken. Purge, List and DeleteAll all work on Names, the sorted "*.bak" entries, and Purge judges
 * age from the stamped write time.
 */
#include "store/PaperBackups.h"

#include "common/FileTime.h"
#include "platform/AtomicFile.h"
#include "platform/FileAttributes.h"
#include "platform/PathLimits.h"
#include "platform/PrivateFolder.h"
#include "platform/WholeFile.h"
#include "store/CFileSet.h"
#include "store/PathParts.h"
#include "store/codec/CTextCodeConverter.h"
#include "store/codec/PaperCharset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <array>

namespace {

// Purge turns an age in seconds into whole days with this.
constexpr qint64 kSecondsPerDay = 86400;
// Backups of one title made in one second take the numbers 2 to this.
constexpr int kLastNumber = 99;
// The permissions of typing kept aside.
constexpr mode_t kPrivateMode = 0600;

// The codes of the browser's choice, by index.
const std::array<QString, 9> kCharsets = {
    QStringLiteral("utf-8"),  QStringLiteral("shift-jis"), QStringLiteral("euc-jp"),
    QStringLiteral("iso-8859-1"), QStringLiteral("gb2312"), QStringLiteral("big5"),
    QStringLiteral("euc-kr"), QStringLiteral("johab"),     QStringLiteral("_autodetect_all")};

} // namespace

PaperBackups::PaperBackups(const QString &folder, std::function<QDateTime()> clock)
    : m_strFolder(folder)
    , m_clock(std::move(clock))
{
}

QDateTime PaperBackups::Now() const
{
    // Naming, stamping and Purge all read the time here, so a given clock governs both a backup's
    // name and its age.
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

QString PaperBackups::BackupName(const QDateTime &local, const QString &title, int number)
{
    // The number goes into the extension part: number 3 gives " (3).bak", while 1 and below give
    // plain ".bak".
    const QString prefix = local.toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss")) + QStringLiteral(" - ");
    // The number tells backups of one title and second apart: the title
    // gives way to it.
    const QString ext = (number > 1 ? QStringLiteral(" (%1)").arg(number) : QString()) + QStringLiteral(".bak");
    return PathLimits::FittedName(prefix, title, ext);
}

bool PaperBackups::IsUsable() const
{
    // On a first run the data folder above it may be missing too.
    QDir().mkpath(QFileInfo(QDir::cleanPath(m_strFolder)).path());
    // The result of mkpath is not checked; only PrivateFolder::Ensure decides.
    return PrivateFolder::Ensure(m_strFolder);
}

bool PaperBackups::CopyPaper(const QString &path, const QString &title)
{
    return CopyPaper(path, title, Now());
}

bool PaperBackups::CopyPaper(const QString &path, const QString &title, const QDateTime &made)
{
    if (!IsUsable())
        return false;
    // Without a number, a second copy of the same title in the same second gets the same name.
    const QString target = PathParts::Join(m_strFolder, BackupName(made, title));
    if (!AtomicFile::copyOwn(path, target, true))
        return false;
    // The copy took the paper's times.
    StampMade(target, made);
    return true;
}

QString PaperBackups::WriteBackup(const QByteArray &bytes, const QString &title)
{
    // Typing kept aside is the user's alone, whoever may read its paper.
    return NewBackup(title, [&bytes](const QString &target) {
        return AtomicFile::create(target, bytes, nullptr, kPrivateMode);
    });
}

QString PaperBackups::KeepCopy(const QString &path, const QString &title)
{
    return NewBackup(title, [&path](const QString &target) { return AtomicFile::copyOwn(path, target, false); });
}

QString PaperBackups::NewBackup(const QString &title, const std::function<bool(const QString &)> &make)
{
    if (!IsUsable())
        return {};
    const QDateTime now = Now();
    // n = 1 is the unnumbered name, then " (2)" up to " (99)"; the first name make succeeds with
    // wins.
    for (int n = 1; n <= kLastNumber; ++n) {
        const QString name = BackupName(now, title, n);
        const QString target = PathParts::Join(m_strFolder, name);
        if (make(target)) {
            StampMade(target, now);
            return target;
        }
        // errno is read right after make, so make must leave it set on failure: only a taken name
        // (EEXIST) tries the next number, any other failure ends the search, and 99 taken names
        // give empty too.
        if (errno != EEXIST)
            return {};
    }
    return {};
}

bool PaperBackups::RewriteBackup(const QString &path, const QByteArray &bytes)
{
    const QFileInfo backup(path);
    // The name and folder checks come before IsUsable, so a path outside the folder fails before
    // anything is made.
    if (backup.suffix() != QLatin1String("bak") || QDir(backup.absolutePath()) != QDir(m_strFolder) || !IsUsable()
        || !AtomicFile::writeOwn(path, bytes))
        return false;
    // A rewrite restarts the backup's age at now.
    StampMade(path, Now());
    return true;
}

void PaperBackups::StampMade(const QString &path, const QDateTime &made)
{
    // Purge reads the write time, so that stamp is the one age depends on.
    const FILETIME time = FileTime::fromDateTime(made);
    FileAttributes::setLastWriteTime(path, time);
    FileAttributes::setCreationTime(path, time);
}

BOOL PaperBackups::MakeBackupCopy(const CFileSet &files, int &backupTaken)
{
    // TRUE only means an attempt was made; CopyPaper's answer is dropped.
    if (backupTaken || files.IsNewPaper())
        return FALSE;
    // One attempt per opening: a failed copy is not tried again.
    CopyPaper(files.GetPaperPath(CFileSet::kCurrent), files.GetPaperTitle(CFileSet::kCurrent));
    backupTaken = 1;
    return TRUE;
}

QStringList PaperBackups::Names() const
{
    if (!IsUsable())
        return {};
    QStringList names = QDir(m_strFolder).entryList({QStringLiteral("*.bak")}, QDir::Files, QDir::NoSort);
    // Names begin with a zero-padded time, so the plain string order is oldest first.
    std::sort(names.begin(), names.end());
    return names;
}

int PaperBackups::Purge()
{
    const QDateTime now = Now();
    int removed = 0;
    for (const QString &name : Names()) {
        const QString path = PathParts::Join(m_strFolder, name);
        const QDateTime written = FileTime::toDateTimeUtc(FileAttributes::lastWriteTime(path));
        // Integer division floors: an age of 30 days and 23 hours gives 30, which is not above
        // kKeepDays, so it stays; 31 whole days removes it. Only a successful remove is counted.
        if (written.secsTo(now) / kSecondsPerDay > kKeepDays && QFile::remove(path))
            ++removed;
    }
    return removed;
}

QStringList PaperBackups::List() const
{
    return Names();
}

bool PaperBackups::ReadBackup(const QString &name, CTextCodeConverter &converter, const QString &defaultCharset,
                              QString &charset, QString &text) const
{
    const WholeFile::Bytes read = WholeFile::read(PathParts::Join(m_strFolder, name));
    // On a failed read, charset and text are left as they were.
    if (!read.read())
        return false;
    // A backup is read as its paper is opened.
    std::optional<PaperCharset::Reading> reading =
        PaperCharset::Read(converter, QString(), read.bytes, defaultCharset, charset);
    // For data, charset and text both become empty, yet the answer is still true.
    charset = reading ? std::move(reading->code) : QString();
    text = reading ? std::move(reading->text) : QString();
    return true;
}

void PaperBackups::DeleteAll()
{
    for (const QString &name : Names())
        QFile::remove(PathParts::Join(m_strFolder, name));
}

QString PaperBackups::CharsetOfIndex(int index)
{
    // An index out of range gives the first code, "utf-8".
    return index >= 0 && index < int(kCharsets.size()) ? kCharsets[size_t(index)] : kCharsets[0];
}

int PaperBackups::IndexOfCharset(const QString &charset)
{
    // "shift_jis" in any case maps to "shift-jis"; an unknown name gives index 0.
    const QString name = charset.toLower() == QLatin1String("shift_jis") ? kCharsets[1] : charset.toLower();
    const auto found = std::find(kCharsets.begin(), kCharsets.end(), name);
    return found == kCharsets.end() ? 0 : int(found - kCharsets.begin());
}
