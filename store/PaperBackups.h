#pragma once

#include "common/WinTypes.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class CFileSet;
class CTextCodeConverter;

// The backups of papers: the first time a paper that was just opened is
// changed, its file as it was on disk is copied into the backup folder
// under "<copy time> - <title>.bak". A backup keeps the time it was made,
// and backups more than 30 whole days old go when the main window closes.
// What the backup browser lists, shows and deletes is here as well.
//
// The folder is the user's alone (PrivateFolder): one another user made,
// or a link in its place, is never written, read or emptied. A copy keeps
// its paper's permissions; typing written here is 0600.
class PaperBackups
{
public:
    static constexpr int kKeepDays = 30;

    // folder: the backup folder (CFolderSet::GetBackupFolder); clock: the
    // local time now (the system's when empty).
    explicit PaperBackups(const QString &folder, std::function<QDateTime()> clock = {});

    const QString &Folder() const { return m_strFolder; }

    // The backup of the current paper for this opening: nothing when
    // backupTaken is set or no paper is current; otherwise the copy is
    // attempted once and backupTaken set, whatever its outcome.
    BOOL MakeBackupCopy(const CFileSet &files, int &backupTaken);
    // Copies path into the folder as a backup named after title; false
    // when the copy failed.
    bool CopyPaper(const QString &path, const QString &title);
    // The same for a backup made at made (local): the copy of a large paper
    // runs on a worker, the time is the moment it was asked for.
    bool CopyPaper(const QString &path, const QString &title, const QDateTime &made);
    // Writes bytes into the folder as a new backup named after title (with
    // a number when a backup of that name and time is there); the backup's
    // path, or empty when it could not be written.
    QString WriteBackup(const QByteArray &bytes, const QString &title);
    // Copies the file at path into the folder as a new backup the same way:
    // the bytes it holds now, never in place of another backup. The
    // backup's path, or empty when it could not be made.
    QString KeepCopy(const QString &path, const QString &title);
    // Writes bytes over path, a backup of this folder that WriteBackup made,
    // keeping its name; false when that is no backup here or the write failed.
    bool RewriteBackup(const QString &path, const QByteArray &bytes);
    // "yyyy-MM-dd-hh-mm-ss - title.bak", or with a number above 1
    // "yyyy-MM-dd-hh-mm-ss - title (number).bak": the title shortened when
    // the name would be longer than a file name may be, the number kept.
    static QString BackupName(const QDateTime &local, const QString &title, int number = 1);

    // Deletes the backups whose time lies more than kKeepDays whole days
    // back; answers how many went.
    int Purge();

    // --- The backup browser
    // The backup files' names, oldest first (the names begin with the time).
    QStringList List() const;
    // Reads a backup as every road reads a paper (PaperCharset::Read): in
    // charset when one is given, else in the code decided for it
    // (defaultCharset where nothing can be told). charset gets the code
    // used; it is empty, and so is text, for a backup that is data. False
    // when the file cannot be read.
    bool ReadBackup(const QString &name, CTextCodeConverter &converter, const QString &defaultCharset,
                    QString &charset, QString &text) const;
    // Deletes every backup.
    void DeleteAll();
    // The browser's code choice: index <-> code name.
    static QString CharsetOfIndex(int index);
    static int IndexOfCharset(const QString &charset);

private:
    QDateTime Now() const;
    // Whether the folder is the user's own (made so where it is missing).
    bool IsUsable() const;
    // A new backup named after title, numbered past the backups of that
    // name and time, that make writes; its path, or empty.
    QString NewBackup(const QString &title, const std::function<bool(const QString &)> &make);
    // A backup's age counts from its making.
    static void StampMade(const QString &path, const QDateTime &made);
    QStringList Names() const;

    QString m_strFolder;
    std::function<QDateTime()> m_clock;
};
