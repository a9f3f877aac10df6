#pragma once

#include <sys/stat.h>

// Who may read and write a file: its owner, group, permissions, access
// list and the other extended attributes the system keeps for it, which a
// replacement or a copy of the file must keep for those who shared it.
class FileAccess
{
public:
    // Gives toFd (a file of ours, just made) the owner, group, access list
    // and every extended attribute outside the "user." namespace that
    // fromFd (whose status is from) has and this process may set, then its
    // permissions. An access list the folder's default gave toFd goes where
    // from has none. Answers whether toFd now has from's owner and group: a
    // user cannot give a file away, nor a group the user is not one of.
    static bool carry(int fromFd, const struct stat &from, int toFd);
    // Gives toFd from's owner and group, where this process can, and
    // nothing else: whether toFd has them now.
    static bool giveOwner(const struct stat &from, int toFd);
};
