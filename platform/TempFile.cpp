/*
 * Carries one hidden temporary beside its target from creation to one end. The constructor draws
 * random letters, claims a TempJournal entry for them, creates the file exclusively in the open
 * folder, locks it and records it in the entry. commit or commitOver renames it onto the target,
 * takeMark renames it to another hidden name, leave abandons it for a sweep, and the destructor
 * removes whatever is still open. The static name helpers build and recognise the hidden names a
 * sweep matches.
 */
#include "platform/TempFile.h"

#include "platform/NoReplaceRename.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype kRandomLetters = TempFile::kLetters;
// Room is left for the mark and the letters in a name of 255 bytes.
constexpr qsizetype kNameStartBytes = 200;

// Each letter is drawn from the system generator over the 62 letters and digits; the size minus
// one keeps the array's terminating NUL from being drawn.
QByteArray randomLetters()
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray letters(kRandomLetters, Qt::Uninitialized);
    for (char &c : letters)
        c = kLetters[QRandomGenerator::system()->bounded(int(sizeof kLetters - 1))];
    return letters;
}

// Set by watchMade and shared by every TempFile; null runs nothing.
void (*g_made)(const QByteArray &, const QByteArray &) = nullptr;

} // namespace

TempFile::TempFile(int folderFd, const QByteArray &folderPath, const QByteArray &target)
    : m_folderFd(folderFd)
    , m_folderPath(folderPath)
    , m_target(target)
{
    // Up to 100 draws, ending once a file is open. A taken entry or an existing name draws new
    // letters, discarding that try's entry; any other open error stops at once, leaving isOpen
    // false.
    for (int tries = 0; m_fd < 0 && tries < 100; ++tries) {
        m_letters = randomLetters();
        // The journal's entry is held before the file is there, so that a
        // sweep never meets the file without a living writer's entry.
        auto entry = std::make_unique<TempJournal::Entry>(m_letters);
        if (entry->taken())
            continue;
        m_name = hiddenName(target, kMark, m_letters);
        // O_EXCL fails on any name already there, a link included, so an existing file is never
        // taken over; mode 0600 is its maker's alone.
        m_fd = ::openat(folderFd, m_name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0 && errno != EEXIST)
            break;
        if (m_fd < 0)
            continue;
        ::flock(m_fd, LOCK_EX);
        // Recorded after the lock, so the entry names this file's device and inode; only a
        // successful try's entry moves into m_entry.
        entry->record(folderPath, m_name, m_fd);
        m_entry = std::move(entry);
    }
    if (m_fd >= 0 && g_made)
        g_made(m_folderPath, m_target);
}

void TempFile::watchMade(void (*made)(const QByteArray &folderPath, const QByteArray &target))
{
    g_made = made;
}

TempFile::~TempFile()
{
    if (m_fd < 0)
        return;
    // The caller's errno, such as one from a failed commit, is restored after the cleanup's own
    // calls.
    const int err = errno;
    // Removed while still held, so that no sweep meanwhile takes it for
    // one its writer left. Its stick went away under it: the next settle
    // there removes it.
    if (::unlinkat(m_folderFd, m_name.constData(), 0) != 0 && errno != ENOENT)
        NoReplaceRename::leftBehind(m_folderPath + '/' + m_name);
    ::close(m_fd);
    // The entry goes only after the file is removed and closed, so a live temporary never lacks a
    // held entry.
    m_entry.reset();
    errno = err;
}

bool TempFile::commit(bool replace, bool flush)
{
    // Flushed before the rename, so the target's name never reaches unwritten data; on failure the
    // file stays open and the destructor removes it.
    if (flush && ::fsync(m_fd) != 0)
        return false;
    if (!(replace ? ::renameat(m_folderFd, m_name.constData(), m_folderFd, m_target.constData()) == 0
                  : NoReplaceRename::rename(m_folderPath + '/' + m_name, m_folderPath + '/' + m_target)))
        return false;
    ::close(m_fd);
    m_fd = -1;
    // Closing and dropping the entry after the rename keeps the destructor from unlinking the
    // target's new name.
    m_entry.reset();
    if (flush)
        ::fsync(m_folderFd);
    return true;
}

bool TempFile::commitOver(dev_t device, ino_t inode, bool flush)
{
    if (flush && ::fsync(m_fd) != 0)
        return false;
    struct stat st;
    // AT_SYMLINK_NOFOLLOW compares a link standing at the target as itself, so a link is never
    // taken for the file it points to.
    if (::fstatat(m_folderFd, m_target.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (st.st_dev != device || st.st_ino != inode) {
        errno = ESTALE;
        return false;
    }
    // No flush here, since the file was flushed above; the folder is flushed after the rename.
    if (!commit(true, false))
        return false;
    if (flush)
        ::fsync(m_folderFd);
    return true;
}

bool TempFile::takeMark(const char *mark)
{
    // The same letters keep the journal entry's name valid; m_name changes only once the rename
    // has succeeded, so the destructor removes the file under its real name.
    const QByteArray marked = hiddenName(m_target, mark, m_letters);
    if (::fsync(m_fd) != 0 || ::renameat(m_folderFd, m_name.constData(), m_folderFd, marked.constData()) != 0)
        return false;
    m_name = marked;
    ::fsync(m_folderFd);
    return true;
}

void TempFile::leave()
{
    ::close(m_fd);
    // With m_fd at -1 the destructor leaves the file; closing releases the lock.
    m_fd = -1;
    m_entry.reset();
}

QByteArray TempFile::nameStart(const QByteArray &name)
{
    // Never cutting a UTF-8 character in two.
    if (name.size() <= kNameStartBytes)
        return name;
    // Walks back from byte 200 past UTF-8 continuation bytes (10xxxxxx): where a three-byte
    // character starts at 199, byte 200 is a continuation, end becomes 199 and the whole character
    // is dropped.
    qsizetype end = kNameStartBytes;
    while (end > 0 && (static_cast<unsigned char>(name.at(end)) & 0xC0) == 0x80)
        --end;
    return name.left(end);
}

QByteArray TempFile::hiddenName(const QByteArray &name, const char *mark, const QByteArray &letters)
{
    // Target "a.txt" with kMark and letters "Ab12Cd" gives ".a.txt.vopatmp-Ab12Cd".
    return '.' + nameStart(name) + mark + letters;
}

bool TempFile::hasMark(const QByteArray &name, const char *mark)
{
    // markAt is where the mark must start: in ".a.txt.vopatmp-Ab12Cd" (21 bytes) it is 21 - 6 - 9
    // = 6; at least 1 leaves room for the leading dot.
    const qsizetype markAt = name.size() - kRandomLetters - qsizetype(std::strlen(mark));
    if (!name.startsWith('.') || markAt < 1 || !QByteArrayView(name).sliced(markAt).startsWith(mark))
        return false;
    for (const char c : QByteArrayView(name).last(kRandomLetters)) {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit)
            return false;
    }
    return true;
}

bool TempFile::isNamedFor(const QByteArray &name, const QByteArray &stem, const char *mark)
{
    // The exact length rules out a name whose stem only begins with stem: the name must be the
    // dot, stem, mark and letters and nothing more.
    return name.size() == 1 + stem.size() + qsizetype(std::strlen(mark)) + kRandomLetters
        && name.startsWith('.' + stem) && hasMark(name, mark);
}
