#pragma once

#include <QByteArray>

// Renames a file or folder without ever replacing what holds the new name,
// on every file system. The system's RENAME_NOREPLACE comes first. Where a
// file system lacks it (FUSE drivers, shared folders of virtual machines and
// network mounts answer EINVAL), a hard link takes the new name of a file.
// Where there are no hard links either (exFAT answers EPERM), the new name is
// claimed by an exclusive create, an empty file (an empty folder for a
// folder) that no one else can have made, and the rename takes its place; a
// claim that another program wrote into or replaced meanwhile is left to it.
//
// Every claim is first written to the user's own journal (ClaimJournal),
// and the claim is given a last-write time of its own, which no paper has.
// Where the journal cannot take the entry (the user's disk full or
// read-only), no claim is made: the rename fails with ENOLCK, and
// ClaimJournal::lastRefusal() says why the journal refused.
// A process killed between the claim and the rename (or a stick pulled
// out) leaves the empty claim; the sweep of stale temporaries takes it away
// again (settleClaims), so that the rename simply did not happen, but only
// a claim the journal names, and only while the name still holds it.
//
// A name that differs from the entry's own only in case, on a file system
// that does not tell case apart, is the entry's own name: the entry is
// renamed in place (through a hidden name where the system will not).
class NoReplaceRename
{
public:
    // from may be in another folder of the same file system. On failure
    // errno says why: EEXIST when the name is taken, EXDEV across file
    // systems.
    static bool rename(const QByteArray &from, const QByteArray &to);
    // The same for an entry of an open folder into another (a walk by
    // descriptor): renamed between the folders themselves, so a link put
    // in the place of a folder on either path is never followed. Where the
    // file system lacks the no-replace rename, the paths the folders were
    // reached by take the ways above.
    static bool renameAt(int fromFolder, const QByteArray &fromName, int toFolder, const QByteArray &toName,
                         const QByteArray &fromPath, const QByteArray &toPath);

    // Whether to names from's own entry in another spelling: a name of the
    // same folder that differs only in case, which the file system finds
    // as from's entry. Never for two names the folder lists.
    static bool isOwnName(const QByteArray &from, const QByteArray &to);
    // Whether the entry the system finds at path is listed under another
    // spelling only: a file system that does not tell case apart finds
    // "memo.txt" under "Memo.txt", which is no entry of that name.
    static bool isOtherSpelling(const QByteArray &path);

    // Takes away the claims whose writers were killed or lost their stick
    // in folder (every folder when empty), where the journal names them
    // and the name still holds the empty claim, finishes a respelling
    // stopped halfway, and removes the temporaries left behind. A claim
    // made at another place is found in folder too where folder lies on the
    // stick the claim was made on (mounted elsewhere), never on another
    // stick or disk. Claims of live writers and of folders that cannot be
    // reached stay. Answers how many claims went.
    static int settleClaims(const QByteArray &folder = {});

    // A temporary file of ours that its writer could not remove (its stick
    // went away under it): journalled, so that the next settle of its
    // folder removes it, whatever its age.
    static void leftBehind(const QByteArray &temporary);

    // A stand-in for tests: with on, this process meets every file system
    // as those without RENAME_NOREPLACE and hard links: the no-replace
    // rename fails with EINVAL and a link with EPERM. claimed, when given,
    // runs once a name is claimed, before the rename over it; renamed once
    // that rename took place, before the journal lets go of the claim (a
    // test kills the process there).
    static void actWithoutLinks(bool on, void (*claimed)() = nullptr, void (*renamed)() = nullptr);
    // A stand-in for tests: with on, a rename of an entry to its own name
    // in another spelling answers success and changes nothing, as some
    // drivers do.
    static void ignoreRespelling(bool on);
};
