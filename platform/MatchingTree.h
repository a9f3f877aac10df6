#pragma once

#include <QByteArray>

// Two entries of a move (a file, a link or a folder with all it holds)
// compared and taken away by descriptor: each folder is opened relative to
// its parent's descriptor without following a link and checked to be the
// one listed, each file read through the descriptor it was checked by, and
// a link is read as a link, never followed. Nothing is removed that the
// other side does not hold the same: a file of the same bytes, a link of
// the same text.
namespace MatchingTree {

enum class Match {
    Missing, // nothing of that name
    Same,    // the same as the other: files' bytes, links' texts, folders' names, each
    Within,  // all it holds is the other's, the same, and the other holds more
    Other,   // something of it is not the other's, or differs, or cannot be read
};

// How the entry name in the open folder folderFd stands to the entry
// otherName in otherFolderFd.
Match compare(int folderFd, const QByteArray &name, int otherFolderFd, const QByteArray &otherName);

// Removes from the entry name in folderFd whatever is the same in the
// entry keepName in keepFolderFd: a file or link that is the same, and a
// folder once nothing is left in it. True when nothing of it is left.
bool removeWhatIsIn(int folderFd, const QByteArray &name, int keepFolderFd, const QByteArray &keepName);

} // namespace MatchingTree
