#pragma once

#include <QByteArray>

#include <ctime>

// The names this user's writers have claimed on file systems without a
// no-replace rename (NoReplaceRename), kept on the user's own disk: a file
// found on a stick proves nothing (every file there belongs to whoever
// mounts it), an entry of this journal proves that a writer of the program
// made the claim it names.
//
// Each entry is a file of its own in "$XDG_STATE_HOME/Qel/Vopa/claims"
// (else "~/.local/state/Qel/Vopa/claims"), flushed to the disk before its
// claim is made and held locked by its writer until the claim is settled
// (taken by the rename, or withdrawn). An entry no writer holds belongs to
// a writer that was killed, or whose stick went away under it: `settle`
// hands it to the caller's judgement, and forgets it once that is given.
class ClaimJournal
{
public:
    struct Claim
    {
        // Temporary: a temporary file of ours its writer could not remove
        // (its stick went away), to be removed once its folder answers.
        enum class Kind { File, Folder, Respelling, Temporary };
        Kind kind = Kind::File;
        QByteArray name;   // the claimed path (absolute)
        QByteArray source; // what is to take that name (absolute)
        // A respelling's hidden name, which holds the entry on its way from
        // source to name; empty for the other kinds.
        QByteArray via;
        // The last-write time the claim is given as it is made (seconds),
        // which no paper has: it tells the claim from what took its place.
        qint64 marker = 0;
        // The source when the claim was made.
        qint64 sourceSize = 0;
        struct timespec sourceTime = {};
        // Whether the claimed name's folder was the top folder of a mounted
        // file system (a stick's), which stays as an empty folder of the
        // disk below while the stick is out.
        bool atMountTop = false;
        // When the claim was made (seconds): a claim whose own time never
        // reached its stick has the time it was made, close to this.
        qint64 madeAt = 0;
        // The volume the claim was made on (VolumeIdentity), and the device
        // that held it (DiskIdentity): a claim is judged only where both
        // are still found as recorded, and looked for at another place only
        // where both were recorded. Empty where that could not be told, and
        // in the entries of older builds.
        QByteArray volume;
        QByteArray disk;
    };

    // A writer's entry: on the disk and locked once made, removed when it
    // goes unless the writer keeps it for the sweep (keep()). Where the
    // user's own disk refuses it, it is not made (made() is false, errno
    // says why), and the writer makes no claim.
    class Entry
    {
    public:
        explicit Entry(const Claim &claim);
        ~Entry();
        Entry(const Entry &) = delete;
        Entry &operator=(const Entry &) = delete;

        bool made() const { return m_fd >= 0; }

        // The claim could not be settled (its stick went away): the entry
        // stays for the sweep when the writer lets go of it.
        void keep() { m_kept = true; }

    private:
        QByteArray m_path;
        int m_fd = -1;
        bool m_kept = false;
    };

    // What became of an entry handed to the caller.
    enum class Outcome {
        Unreachable, // its folder cannot be reached now: the entry stays
        Settled,     // nothing of it was left to undo
        Undone,      // its claim was taken away (or its respelling finished)
    };
    // Hands each entry that no writer holds, and whose claim lies in folder
    // (an absolute, clean encoded path; every folder when empty), to judge, and
    // forgets those it settles. Entries that cannot be read are forgotten.
    // An entry is handed over only where its folder lies on the volume and
    // device the claim was made on, as far as the entry recorded them: never
    // on another stick or disk, also one made as a byte copy of the claim's
    // (a copy of the box there may hold a paper of the user's by the claim's
    // name). An entry of another folder is also handed over as it would lie
    // in folder (relocated(): its stick mounted again at another place, or
    // its box moved meanwhile), but only where it recorded both, and folder
    // lies on them; it is forgotten only where judge undid it there. With folder empty (the start-up's
    // settle, on a thread of its own) an entry that another holds is waited
    // for once the rest are settled. Answers how many were undone.
    static int settle(const QByteArray &folder, Outcome (*judge)(const Claim &));

    // claim as it would lie in folder: its name there, and its source too
    // where that lay beside it; else no source, so that only the claim's
    // own time tells it.
    static Claim relocated(const Claim &claim, const QByteArray &folder);

    // Why this thread's last entry could not be made (errno), 0 when none
    // was refused.
    static int lastRefusal();

    // The folder of the entries.
    static QByteArray folder();
};
