#include "dadided/NoticePost.h"

#include "common/Names.h"
#include "common/Switches.h"
#include "platform/ProgramFolder.h"
#include "platform/ipc/NamedBlock.h"

#include <QElapsedTimer>
#include <QList>
#include <QThread>
#include <QTimer>

namespace {

constexpr int kPollMs = 20;

QList<QByteArray> &waiting()
{
    static QList<QByteArray> notices;
    return notices;
}

// Since when the first waiting notice waits for the block.
QElapsedTimer &waitingSince()
{
    static QElapsedTimer clock;
    return clock;
}

// Whether the block still holds a notice not taken, and not stale yet.
bool blockHeld()
{
    return NamedBlock::exists(VopaNames::kDadidedMessage) && waitingSince().elapsed() < NoticePost::kBlockLifeMs;
}

// The first waiting notice written and its notice started.
void sendFirst()
{
    const QByteArray block = waiting().takeFirst();
    waitingSince().restart();
    if (!NamedBlock::write(VopaNames::kDadidedMessage, block))
        return;
    StartProgram(VopaNames::kDadidedProgram, {VopaSwitches::kDadidedMessage});
    // The notice takes the block as it starts; one that never came leaves
    // no old text for a later notice.
    QTimer::singleShot(NoticePost::kBlockLifeMs, [block] {
        if (NamedBlock::read(VopaNames::kDadidedMessage) == block)
            NamedBlock::remove(VopaNames::kDadidedMessage);
    });
}

void sendWaiting()
{
    while (!waiting().isEmpty()) {
        if (blockHeld()) {
            QTimer::singleShot(kPollMs, sendWaiting);
            return;
        }
        sendFirst();
    }
}

} // namespace

void NoticePost::Post(const QByteArray &block)
{
    waiting().append(block);
    if (waiting().size() > 1)
        return; // goes out after those before it
    waitingSince().start();
    sendWaiting();
}

void NoticePost::Flush()
{
    QElapsedTimer clock;
    clock.start();
    while (!waiting().isEmpty()) {
        if (blockHeld() && clock.elapsed() < kFlushMs) {
            QThread::msleep(kPollMs);
            continue;
        }
        sendFirst();
    }
}
