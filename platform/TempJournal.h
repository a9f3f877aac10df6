#pragma once

#include <QByteArray>

#include <sys/types.h>

struct stat;

// The temporaries the user's writers have open (TempFile), one entry each
// in the user's state folder ("temps", StateFolder): a file named after
// the temporary's random letters, which its writer makes and holds under
// an flock before the temporary exists, and removes once the temporary is
// gone (renamed to its target, or removed). An entry that no writer holds
// so proves that its writer was killed: the temporary it names (folder,
// name, device and inode) is dead however fresh it is, and goes at the
// next start or reading of its folder. Nothing here is flushed: after the
// machine itself stopped, an entry may be missing, and its temporary goes
// by its age instead (AtomicFile::removeStaleTemporary).
class TempJournal
{
public:
    // A writer's entry, from before its temporary is made until after it
    // is gone.
    class Entry
    {
    public:
        // Claims letters. Where another temporary of the user's holds them,
        // taken() says so and the writer draws others; where the journal
        // refuses (a home that is full or read-only) the writer goes on
        // without an entry.
        explicit Entry(const QByteArray &letters);
        ~Entry();
        Entry(const Entry &) = delete;
        Entry &operator=(const Entry &) = delete;

        bool taken() const { return m_taken; }
        // The temporary made: its name in folder (an encoded path), open as fd.
        void record(const QByteArray &folder, const QByteArray &name, int fd);

    private:
        QByteArray m_name;
        int m_fd = -1;
        bool m_taken = false;
    };

    // The entry of letters where no writer holds it and it names the file
    // st: held while this lives, so that no other sweep acts on it meanwhile.
    class Left
    {
    public:
        Left(const QByteArray &letters, const struct stat &st);
        ~Left();
        Left(const Left &) = delete;
        Left &operator=(const Left &) = delete;

        // Whether the file's writer is proven gone.
        bool found() const { return m_fd >= 0; }
        // The temporary went: so does its entry.
        void forget();

    private:
        QByteArray m_name;
        int m_folderFd = -1;
        int m_fd = -1;
    };

    // The start's sweep: for each entry that no writer holds, remove is
    // asked to remove the temporary it names (its folder open, its name,
    // device and inode) where that is still the file, and the entry goes.
    // Answers how many remove removed.
    using Remove = bool (*)(int folderFd, const QByteArray &name, dev_t device, ino_t inode);
    static int settle(Remove remove);
};
