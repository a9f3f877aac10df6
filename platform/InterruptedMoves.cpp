#include "platform/InterruptedMoves.h"

#include "platform/EncodedPath.h"
#include "platform/MatchingTree.h"
#include "platform/MoveJournal.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

using EncodedPath::folderOf;
using EncodedPath::nameOf;
using MatchingTree::Match;

// An entry's place: its folder open, and its name there.
struct Side
{
    int folderFd = -1;
    QByteArray name;
};

// The folders of a move, open while it is settled.
class Folders
{
public:
    ~Folders()
    {
        for (const Side &side : m_sources)
            ::close(side.folderFd);
        for (const Side &side : m_targets)
            ::close(side.folderFd);
    }

    // Whether every folder of move opens.
    bool open(const MoveJournal::Move &move)
    {
        for (const MoveJournal::Going &going : move.entries) {
            const Side source = opened(going.source), target = opened(going.target);
            if (source.folderFd >= 0)
                m_sources.push_back(source);
            if (target.folderFd >= 0)
                m_targets.push_back(target);
            if (source.folderFd < 0 || target.folderFd < 0)
                return false;
        }
        return true;
    }

    const Side &source(qsizetype i) const { return m_sources[size_t(i)]; }
    const Side &target(qsizetype i) const { return m_targets[size_t(i)]; }

private:
    static Side opened(const QByteArray &path)
    {
        return {::open(folderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), nameOf(path)};
    }

    std::vector<Side> m_sources;
    std::vector<Side> m_targets;
};

// Whether folder lies where the move recorded it: on the same volume where
// one was told, else on the same device. A stick that is out leaves its
// mount point an empty folder of another disk.
bool inPlace(const QByteArray &folder, const MoveJournal::Place &was)
{
    const MoveJournal::Place now = MoveJournal::placeOf(folder);
    return was.volume.isEmpty() ? now.device == was.device : now.volume == was.volume;
}

bool there(const Side &side)
{
    struct stat st;
    return ::fstatat(side.folderFd, side.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Whether the first source is still the file the move began with.
bool unchanged(const Side &side, const MoveJournal::Move &move)
{
    struct stat st;
    return ::fstatat(side.folderFd, side.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
        && st.st_dev == move.device && st.st_ino == move.inode && st.st_size == move.size
        && st.st_mtim.tv_sec == move.written.tv_sec && st.st_mtim.tv_nsec == move.written.tv_nsec;
}

InterruptedMoves::Pair pairOf(const MoveJournal::Going &going)
{
    return {QFile::decodeName(going.source), QFile::decodeName(going.target)};
}

// What the move's entries hold on each side: each target beside its source
// (copied: the target holds nothing but what its source holds), and each
// source beside its target (going: what is left of the source is all in
// its target).
struct Sides
{
    bool complete = true;   // every target the same as its source
    bool copying = true;    // every target missing or holding only its source's
    bool going = true;      // every target there, and every source missing or held in it
    bool anyGone = false;   // a source or a part of one went already
};

class Judge
{
public:
    explicit Judge(InterruptedMoves::Settled &settled) : m_settled(settled) {}

    MoveJournal::Outcome operator()(const MoveJournal::Move &move)
    {
        const MoveJournal::Going &first = move.entries.first();
        Folders folders;
        if (!inPlace(folderOf(first.source), move.from) || !inPlace(folderOf(first.target), move.to)
            || !folders.open(move))
            return MoveJournal::Outcome::Unreachable;
        const Sides sides = sidesOf(move, folders);
        // Every copy is there and checked: the sources go, unless the
        // paper changed where it was since.
        if (sides.complete && unchanged(folders.source(0), move))
            finish(move, folders);
        // The sources had begun to go: what is left of them goes.
        else if (sides.going && sides.anyGone)
            finish(move, folders);
        // Cut while it copied: what was copied goes again.
        else if (sides.copying && !sides.complete)
            undo(move, folders);
        else
            tellBothSides(move, folders);
        return MoveJournal::Outcome::Settled;
    }

private:
    static Sides sidesOf(const MoveJournal::Move &move, const Folders &folders)
    {
        Sides sides;
        for (qsizetype i = 0; i < move.entries.size(); ++i) {
            const Side &target = folders.target(i), &source = folders.source(i);
            const Match copied = MatchingTree::compare(target.folderFd, target.name, source.folderFd, source.name);
            // The same both ways, read once.
            const Match left = copied == Match::Same
                ? Match::Same
                : MatchingTree::compare(source.folderFd, source.name, target.folderFd, target.name);
            sides.complete = sides.complete && copied == Match::Same;
            sides.copying = sides.copying && copied != Match::Other
                && !(move.entries[i].targetWasThere && copied != Match::Missing);
            sides.going = sides.going && there(target) && left != Match::Other;
            sides.anyGone = sides.anyGone || left == Match::Missing || left == Match::Within;
        }
        return sides;
    }

    // The sources go, each where its target holds it the same.
    void finish(const MoveJournal::Move &move, const Folders &folders)
    {
        for (qsizetype i = 0; i < move.entries.size(); ++i) {
            const Side &source = folders.source(i), &target = folders.target(i);
            if (!MatchingTree::removeWhatIsIn(source.folderFd, source.name, target.folderFd, target.name)) {
                m_settled.bothSides.append(pairOf(move.entries[i]));
                return;
            }
        }
        ++m_settled.finished;
    }

    // What was copied goes again, where it is the same as its source.
    void undo(const MoveJournal::Move &move, const Folders &folders)
    {
        for (qsizetype i = 0; i < move.entries.size(); ++i) {
            const Side &source = folders.source(i), &target = folders.target(i);
            MatchingTree::removeWhatIsIn(target.folderFd, target.name, source.folderFd, source.name);
        }
        ++m_settled.undone;
    }

    // Left as they are: the first entry that stands on both sides is named.
    void tellBothSides(const MoveJournal::Move &move, const Folders &folders)
    {
        for (qsizetype i = 0; i < move.entries.size(); ++i) {
            if (there(folders.source(i)) && there(folders.target(i))) {
                m_settled.bothSides.append(pairOf(move.entries[i]));
                return;
            }
        }
    }

    InterruptedMoves::Settled &m_settled;
};

} // namespace

InterruptedMoves::Settled InterruptedMoves::settle()
{
    Settled settled;
    MoveJournal::settle(Judge(settled));
    return settled;
}
