#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cerrno>
#include <functional>
#include <optional>
#include <sys/stat.h>

// A tree of files walked by descriptor, as `rm -r` and `mv` walk one: in
// a folder others may write, a name can change between two calls, so no
// path below the first folder is ever followed. Each folder is opened from
// its parent's descriptor, never through a link (O_NOFOLLOW |
// O_DIRECTORY), and must be the folder that was listed there (its device
// and inode); each entry is named relative to its open folder by its bytes,
// whatever their code (a name that is not UTF-8 is carried as it is). A
// link is removed, copied and compared as a link and never followed; a
// file is read from the file that was listed and written by descriptor in
// its open folder. A folder that changed under the walk (another folder or
// a link put in its place) is left as it is, and the walk fails with
// kChanged.
class FileTree
{
public:
    // Why a walk stopped: an entry it listed was no longer there under its
    // name (another one, or a link, was put in its place meanwhile).
    static constexpr int kChanged = ESTALE;

    // Asked between pieces of a long copy or comparison with the bytes of
    // the file done and its size; false stops the walk (ECANCELED).
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    // An open folder, with the path it was reached by (for messages, and
    // for the calls that take paths only).
    class Folder
    {
    public:
        Folder() = default;
        ~Folder();
        Folder(Folder &&other) noexcept;
        Folder &operator=(Folder &&other) noexcept;
        Folder(const Folder &) = delete;
        Folder &operator=(const Folder &) = delete;

        // The folder at path, the links in the path followed: the top of
        // a walk, a folder the user chose.
        static Folder open(const QByteArray &path);
        // The folder under name in parent, never through a link, and, with
        // listed, only the folder listed there (kChanged otherwise).
        static Folder openIn(const Folder &parent, const QByteArray &name, const struct stat *listed = nullptr);

        bool isOpen() const { return m_fd >= 0; }
        int fd() const { return m_fd; }
        // Why it could not be opened (errno).
        int error() const { return m_error; }
        const QByteArray &path() const { return m_path; }
        QByteArray pathOf(const QByteArray &name) const;

    private:
        int m_fd = -1;
        int m_error = 0;
        QByteArray m_path;
    };

    // What stands at name in folder, a link as a link; false with errno.
    static bool statAt(const Folder &folder, const QByteArray &name, struct stat &st);
    // The names folder holds, as bytes, sorted; nothing with errno where it
    // cannot be read.
    static std::optional<QList<QByteArray>> names(const Folder &folder);
    // The same for a folder open as folderFd, which this leaves open.
    static std::optional<QList<QByteArray>> names(int folderFd);

    struct Copying
    {
        // Whatever stands at the new name (a file or a link, never
        // followed) is replaced in one rename by a file or a link copied.
        bool replace = false;
        // A copy the user makes (AtomicFile::copyAsNew) rather than the
        // same entry in another place (AtomicFile::copy).
        bool asNew = false;
        Progress progress;
    };
    // Copies the entry at name in from (a file, a link as a link, or a
    // folder with all it holds) to newName in to, where nothing stands
    // unless how.replace. A folder that cannot be copied whole goes again.
    static bool copy(const Folder &from, const QByteArray &name, const Folder &to, const QByteArray &newName,
                     const Copying &how, QString *error = nullptr);

    // Whether the entry at bName in b holds what the one at aName in a
    // does, byte for byte (holes read as zeros), links by their text.
    // Failed where either cannot be read or changed under the walk (errno
    // says why, ECANCELED where progress stopped it).
    enum class Compared { Same, Differs, Failed };
    static Compared compare(const Folder &a, const QByteArray &aName, const Folder &b, const QByteArray &bName,
                            const Progress &progress = {});

    // Removes the entry at name in folder: a file, a link (never what it
    // points to) or a folder with all it holds, each folder emptied through
    // its own descriptor. Stops at the first entry that cannot go or that
    // changed under the walk, which stays with what is left of its
    // folders.
    static bool remove(const Folder &folder, const QByteArray &name, QString *error = nullptr);
    // The same for the entry at path, found from the folder the path names
    // (its links followed).
    static bool remove(const QString &path, QString *error = nullptr);
    // Removes the empty folder at name in parent, only while it is opened
    // (the same folder).
    static bool removeEmptyFolder(const Folder &parent, const QByteArray &name, const Folder &opened,
                                  QString *error = nullptr);

    // "path: why" for err, as a result's error words it.
    static QString describe(const QByteArray &path, int err);
};
