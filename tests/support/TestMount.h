#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// File systems of a test's own, which the test mounts itself (as root): an
// exFAT stick through its FUSE driver (exfat-fuse: no hard links, no
// RENAME_NOREPLACE, names compared without regard to case), or a folder
// seen read-only through a bind mount. Each is unmounted when the object
// goes, and also when the test program dies before that: a watcher process
// started with it unmounts it once the program's end of a pipe closes.
class TestMount
{
public:
    // An empty exFAT file system of 32 MiB on an image file; nullptr, with
    // why, where the machine cannot mount one (not root, no /dev/fuse, no
    // exfatprogs or exfat-fuse, no loop device).
    static std::unique_ptr<TestMount> exfat(QString *why);
    // folder as a read-only file system (EROFS) at another place.
    static std::unique_ptr<TestMount> readOnlyView(const QString &folder, QString *why);
    ~TestMount();
    TestMount(const TestMount &) = delete;
    TestMount &operator=(const TestMount &) = delete;

    // Where it is mounted.
    QString path() const { return m_dir.filePath(QStringLiteral("mount")); }

    // The stick pulled out: its driver is killed, and the mount answers
    // everything with ENOTCONN ("Transport endpoint is not connected").
    // False, with why, where no driver of it runs.
    bool pullOut(QString *why);
    // The stick put back where it was: the dead mount is let go lazily and
    // the image mounted again at the same place.
    bool putBack(QString *why);

private:
    TestMount() = default;
    bool mount(const QStringList &arguments, QString *why);
    void unmount();

    QTemporaryDir m_dir;
    QStringList m_arguments; // the mount's, to mount it again
    bool m_mounted = false;
    int m_watcher = -1; // the program's end of the watcher's pipe
    int m_watcherPid = -1;
};
