#pragma once

#include <QByteArray>

struct stat;

// Renames a file or folder without ever replacing what holds the new name,
// on every file system. The system's RENAME_NOREPLACE comes first. Where a
// file system lacks it (FUSE drivers, shared folders of virtual machines and
// network mounts answer EINVAL), a hard link takes the new name of a file.
// Where there are no hard links either (exFAT answers EPERM), the new name is
// claimed by an exclusive create, an empty file (an empty folder for a
// folder) that no one else can have made, and the rename takes its place; a
// claim that another program wrote into or replaced meanwhile is left to it.
//
// While a claim stands, a record beside it (".<name>.vopaclaim-XXXXXX", one
// of the writer's temporaries, locked) names what is to take it. A process
// killed between the claim and the rename leaves the empty claim with its
// record; the sweep of stale temporaries takes the claim away again, so that
// the rename simply did not happen and no empty paper stands in for one.
class NoReplaceRename
{
public:
    // from may be in another folder of the same file system. On failure
    // errno says why: EEXIST when the name is taken, EXDEV across file
    // systems.
    static bool rename(const QByteArray &from, const QByteArray &to);

    // The mark of a record's name.
    static constexpr char kRecordMark[] = ".vopaclaim-";
    // For the sweep, which holds the stale record open (recordFd) and locked
    // in the folder folderFd: removes the claim it names when that is still
    // the empty file or folder the killed process made and the rename did
    // not take place. The record itself is the sweep's to remove.
    static void undoClaim(int folderFd, int recordFd, const struct stat &record);

    // A stand-in for tests: with on, this process meets every file system
    // as those without RENAME_NOREPLACE and hard links: the no-replace
    // rename fails with EINVAL and a link with EPERM. claimed, when given,
    // runs once a name is claimed, before the rename (a test kills the
    // process there).
    static void actWithoutLinks(bool on, void (*claimed)() = nullptr);
};
