#pragma once

#include "platform/TempJournal.h"

#include <QByteArray>

#include <memory>
#include <sys/types.h>

// A hidden temporary file beside its target, named
// ".<target name>.vopatmp-XXXXXX" so that a sweep can tell it from anything
// else in a folder. It is made in the folder itself (open as folderFd),
// exclusively, never through a link, readable and writable by its maker
// alone, and its writer holds it locked while it lives, which tells a sweep
// it is not stale; an entry of the user's journal of temporaries
// (TempJournal) names it meanwhile, so that one its writer left when it
// was killed is known for dead at once. It takes the target's name in one
// rename when it is committed, and is removed when it is not.
class TempFile
{
public:
    static constexpr char kMark[] = ".vopatmp-";
    // How many random letters end the name.
    static constexpr qsizetype kLetters = 6;

    // target: the name in the folder the file is to have.
    TempFile(int folderFd, const QByteArray &folderPath, const QByteArray &target);
    ~TempFile();
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    // Flushes the file (unless the caller will) and gives it the target's
    // name; without replace an existing target stays and errno says EEXIST.
    bool commit(bool replace, bool flush = true);
    // The same for the replacement of one file read a moment ago: the name
    // is given only while it still is that file (device and inode),
    // else nothing changes and errno says ESTALE. Whatever takes the name
    // in the instant between that look and the rename is replaced as a
    // name: a link there is never written through.
    bool commitOver(dev_t device, ino_t inode, bool flush = true);
    // Flushes the file and gives it its hidden name with mark in the place
    // of kMark (the same random letters); its writer still holds it, and
    // removes it under that name.
    bool takeMark(const char *mark);
    // Lets the file stay, unlocked, for the next sweep of its folder.
    void leave();

    // A stand-in for tests: made, when given, runs once a temporary is
    // made and held (a test kills the process there), with its folder's
    // path and its target's name.
    static void watchMade(void (*made)(const QByteArray &folderPath, const QByteArray &target));

    // The hidden name of a file beside name: ".<name's start><mark><letters>".
    static QByteArray hiddenName(const QByteArray &name, const char *mark, const QByteArray &letters);
    // The start of a name that hidden names keep (the whole of a short one).
    static QByteArray nameStart(const QByteArray &name);
    // Whether name is a hidden name with mark and its random letters.
    static bool hasMark(const QByteArray &name, const char *mark);
    // Whether such a name (with mark) is that of a file whose name begins
    // with stem (as far as hidden names keep it).
    static bool isNamedFor(const QByteArray &name, const QByteArray &stem, const char *mark);

private:
    int m_folderFd;
    QByteArray m_folderPath;
    QByteArray m_target;
    QByteArray m_name;
    QByteArray m_letters;
    int m_fd = -1;
    std::unique_ptr<TempJournal::Entry> m_entry;
};
