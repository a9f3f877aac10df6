#pragma once

#include <QByteArray>

// How a process of the station hands its notices to the notice's own
// process: through the one block "DADIDED_MESSAGE", which the notice takes
// (removes) as it starts. One block carries one notice: while the notice
// process started for the one before may still take it (it has not, it is
// running, the block is not stale), a notice waits and is never written
// over it, so that no notice is lost nor an open notice's update finds
// nothing; those still waiting when the process ends go out before it
// does. A notice that follows another (the pictures a saved page left on
// the web) waits until the one before has been on the screen for a while,
// counted from when its notice took it: a notice process slow to start (the
// first of a session) would otherwise show the one before for a moment
// only, or not at all.
class NoticePost
{
public:
    // A block nobody took is removed after this.
    static constexpr int kBlockLifeMs = 10000;
    // How long a process's end waits for its notices to go out.
    static constexpr int kFlushMs = 3000;

    // The notice (an encoded NOTICEDATA) goes out now, or after those
    // before it; afterShownMs: once the notice before it has been shown
    // that long.
    static void Post(const QByteArray &block, int afterShownMs = 0);
    // Every notice still waiting goes out, within kFlushMs (then each over
    // the one before, so that the last is shown).
    static void Flush();
};
