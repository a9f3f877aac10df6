#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <thread>

// File systems of a test's own, which the test mounts itself (as root): an
// exFAT stick through its FUSE driver (exfat-fuse: no hard links, no
// RENAME_NOREPLACE, names compared without regard to case, no extended
// attributes), an NTFS stick through ntfs-3g, a folder of another machine
// through sshfs, or a folder seen read-only through a bind mount. Each is unmounted when the object
// goes, and also when the test program dies before that: a watcher process
// started with it unmounts it once the program's end of a pipe closes.
class TestMount
{
public:
    // An empty exFAT file system of 32 MiB on an image file; nullptr, with
    // why, where the machine cannot mount one (not root, no /dev/fuse, no
    // exfatprogs or exfat-fuse, no loop device).
    static std::unique_ptr<TestMount> exfat(QString *why);
    // An empty NTFS file system of 32 MiB on an image file, through its
    // FUSE driver ntfs-3g, as Windows' disks and sticks are seen here:
    // Windows' creation time and attributes of each file are its extended
    // attributes "system.ntfs_crtime" and "system.ntfs_attrib", its named
    // streams its "user." attributes. nullptr, with why, where the machine
    // cannot mount one (not root, no /dev/fuse, no ntfs-3g, no loop
    // device).
    static std::unique_ptr<TestMount> ntfs(QString *why);
    // A second stick made as a byte copy of stick's image, as a disk tool's
    // restore of an image or dd makes one: the same file system, serial
    // number and files, on a device and at a place of its own. Take stick
    // out first, so its image holds all that was written to it. nullptr,
    // with why, where it cannot be made or mounted.
    static std::unique_ptr<TestMount> imageCopy(const TestMount &stick, QString *why);
    // A share: a folder served by an sshd the test starts on the loopback,
    // with its own host key, user key and port (the machine's own ssh
    // set-up is not read), seen through sshfs at path() as a home server's
    // folder is: no change notices of what the server's side does, and
    // sshfs answers names and attributes from its cache for 20 s unless
    // options (sshfs's -o, beside the connection's own) say otherwise.
    // served() is the folder itself, where the other machine's changes are
    // made. nullptr, with why, where the machine cannot start one (no
    // /dev/fuse, no openssh-server or sshfs, sshd does not start).
    static std::unique_ptr<TestMount> share(QString *why, const QStringList &options = {});
    // folder as a read-only file system (EROFS) at another place.
    static std::unique_ptr<TestMount> readOnlyView(const QString &folder, QString *why);
    // A small disk (tmpfs, at most bytes), as a home disk that fills up:
    // fill() takes its last block (ENOSPC), makeRoom() gives it back.
    // nullptr, with why, where the machine cannot mount one (not root).
    static std::unique_ptr<TestMount> smallDisk(QString *why, qint64 bytes = 1 << 20);
    // Fills a small disk to its last block; false when it did not fill.
    bool fill();
    void makeRoom();
    ~TestMount();
    TestMount(const TestMount &) = delete;
    TestMount &operator=(const TestMount &) = delete;

    // Where it is mounted.
    QString path() const { return m_dir.filePath(m_place); }
    // A share's folder on the server's side.
    QString served() const { return m_dir.filePath(QStringLiteral("served")); }
    // How many times a folder of served() was listed through the share so
    // far, as the server logged each listing; -1 where its log is not
    // kept (no sftp-server of the system's to log them).
    int listings(const QString &folder) const;
    // How many times a file of served() was opened through the share, as
    // the server logged it; -1 where its log is not kept.
    int openings(const QString &file) const;

    // An exFAT stick pulled out: its driver is killed (safe in a hook that
    // runs in the middle of a file operation), and from then on every call
    // on the mount answers as a stick that is gone (ENOTCONN). False, with
    // why when asked, where no driver of it runs.
    bool pull(QString *why = nullptr);
    // The same, without waiting for the mount to answer so: for a moment
    // the kernel still shows what it had seen of it (a folder's
    // attributes), as it does right after a real stick is pulled out.
    bool pullWithoutWaiting(QString *why = nullptr);
    // And taken out: the dead mount goes, and its place is an empty folder
    // of the disk below, as a stick's fixed mount point is.
    void takeOut();
    // And put in again: mounted anew from its image (a share: connected
    // anew) at the same place.
    bool plugInAgain(QString *why);
    // Or put in again at another place (another machine's path, or a
    // desktop that took the next name while the dead mount still holds
    // the old one): mounted anew from its image in a folder beside its
    // first; path() names that place from then on.
    bool plugInElsewhere(QString *why);
    // A share whose server went (a NAS switched off): its sshd and each of
    // its connections end; sshfs with "reconnect" answers EIO from then on,
    // without it ENOTCONN.
    void stopServing();
    // And back (the same port): sshfs with "reconnect" connects again at
    // the next request.
    bool serveAgain(QString *why);
    // A stick that does not answer, yet is not gone (a failing stick, a
    // network mount whose server went silent): its driver is stopped, and
    // every call that reaches it waits until it goes on again.
    bool stopAnswering();
    void answerAgain();

    // A silence that ends: the stick answers again at end(), at the
    // latest when this goes, and after a while by itself should the test
    // wait on the stick after all, so that the test ends.
    class SilenceEnd
    {
    public:
        explicit SilenceEnd(TestMount &stick);
        ~SilenceEnd();
        SilenceEnd(const SilenceEnd &) = delete;
        SilenceEnd &operator=(const SilenceEnd &) = delete;
        void end() { m_ended = true; }

    private:
        std::atomic<bool> m_ended{false};
        std::thread m_waiter;
    };

private:
    // A kind of stick: its name, its FUSE driver as mount knows it, the
    // driver's mount helper, the package and program that make one, and
    // the options it is made with.
    struct Stick
    {
        QString name;
        QString driver;
        QString mounter;
        QString makerPackage;
        QString maker;
        QStringList makerOptions;
    };
    static std::unique_ptr<TestMount> stick(const Stick &kind, QString *why);

    TestMount() = default;
    bool mount(const QStringList &arguments, QString *why, const QString &mounter = QStringLiteral("mount"));
    void unmount();
    // How many lines of a share's server's log tell of request; -1 where
    // its log is not kept.
    int logged(const QByteArray &request) const;
    // A share's server: keys, configuration and sshd started; false, with
    // why, where it does not answer.
    bool serve(QString *why);
    // Its sshd, started on its port.
    bool startServer(QString *why);

    QTemporaryDir m_dir;
    QString m_place = QStringLiteral("mount"); // in m_dir
    QStringList m_deadPlaces;                  // left by plugInElsewhere
    QStringList m_arguments; // of the mount
    QString m_mounter;       // the program that mounts it
    int m_port = 0;          // a share's server's
    int m_serverPid = -1;
    int m_driverPid = -1;    // an exFAT stick's driver
    bool m_mounted = false;
    int m_watcher = -1; // the program's end of the watcher's pipe
    int m_watcherPid = -1;
};
