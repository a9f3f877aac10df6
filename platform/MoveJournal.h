#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <ctime>
#include <sys/types.h>

// The moves between file systems under way, in the user's state folder
// ("moves", StateFolder): before a move's copy begins, its entries (a paper
// and the picture folder that goes with it) are written there with where
// each goes and what the first one was, flushed to the disk; the mover
// holds the journal's file under an flock, and empties it once the sources
// are gone (or the copies taken back). A file that no mover holds and that
// is not empty is a move that was cut off in the middle (the program
// killed, the machine stopped), which the next start settles
// (InterruptedMoves). The paths lead into boxes others may share: what the
// journal says proves only that this user's program meant that move, never
// what a file there now is.
class MoveJournal
{
public:
    struct Going
    {
        QByteArray source; // absolute, encoded
        QByteArray target;
        // Something stood at the target before (a move the user let
        // replace it): what is there may be the user's own.
        bool targetWasThere = false;
    };
    // A folder of the move as it was: its volume (VolumeIdentity; empty
    // where none could be told) and its device.
    struct Place
    {
        QByteArray volume;
        dev_t device = 0;
    };
    struct Move
    {
        QList<Going> entries; // the paper first, then what goes with it
        // The folders the first entry went from and to.
        Place from;
        Place to;
        // The first source as it was: device, inode, size, last write.
        dev_t device = 0;
        ino_t inode = 0;
        qint64 size = 0;
        struct timespec written = {};
    };

    // One move's place in the journal, from before its copy begins until
    // its sources are gone or its copies taken back. Where the journal
    // refuses (a home that is full or read-only) the move goes on as moves
    // went before the journal: it is not stopped for that.
    class Flight
    {
    public:
        // sources and targets: the entries, the paper first.
        Flight(const QStringList &sources, const QStringList &targets);
        ~Flight();
        Flight(const Flight &) = delete;
        Flight &operator=(const Flight &) = delete;

        // The copies are there and checked; the sources go next.
        void copied();

    private:
        int m_fd = -1;
        QByteArray m_name;
    };

    // The points of a move a test stops a mover at.
    enum class Stage { Begun, Copied };
    static void watch(void (*stage)(Stage));

    // What became of a move handed to the caller.
    enum class Outcome {
        Unreachable, // its folders cannot be reached as they were: tried again at the next start
        Settled,     // nothing is left of it to do
    };
    // Hands each move that no mover holds to judge, and forgets those it
    // settles; a file that cannot be read, or holds no move, is forgotten.
    template <typename Judge>
    static void settle(Judge judge)
    {
        settleEach([](const Move &move, void *context) { return (*static_cast<Judge *>(context))(move); }, &judge);
    }

    // The place that holds folder now.
    static Place placeOf(const QByteArray &folder);

private:
    static void settleEach(Outcome (*judge)(const Move &, void *), void *context);
};
