#include "dadided/NoticePost.h"

#include "common/Names.h"
#include "common/Switches.h"
#include "platform/ProgramFolder.h"
#include "platform/ipc/NamedBlock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <limits>

namespace {

constexpr int kPollMs = 20;

struct Waiting
{
    QByteArray block;
    int afterShownMs = 0;
};

QList<Waiting> &waiting()
{
    static QList<Waiting> notices;
    return notices;
}

// The notice this process wrote last, the notice process started to take
// it, and since when its notice has it on the screen (once seen taken).
struct Sent
{
    QByteArray block;
    qint64 pid = 0;
    QElapsedTimer since;
    QElapsedTimer shown;
};

Sent &lastSent()
{
    static Sent sent;
    return sent;
}

// A process that ended is gone, or a zombie where no one reaped it yet.
bool running(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray fields = stat.readAll();
    const qsizetype close = fields.lastIndexOf(')');
    return close >= 0 && fields.mid(close + 2, 1) != "Z";
}

// Whether the block still holds the notice written last, which its notice
// may yet take: not taken, its process still there, not stale. A block
// another process wrote, or one no notice will take, is not waited for.
bool blockHeld()
{
    const Sent &sent = lastSent();
    if (sent.pid == 0 || sent.since.elapsed() >= NoticePost::kBlockLifeMs)
        return false;
    const std::optional<QByteArray> block = NamedBlock::read(VopaNames::kDadidedMessage);
    return block && *block == sent.block && running(sent.pid);
}

// How long the notice sent last has been shown: -1 while it waits to be
// taken; from the moment it was seen taken (or seen never to be).
qint64 shownFor()
{
    Sent &sent = lastSent();
    if (sent.block.isEmpty())
        return std::numeric_limits<qint64>::max(); // none before
    if (!sent.shown.isValid()) {
        if (blockHeld())
            return -1;
        sent.shown.start();
    }
    return sent.shown.elapsed();
}

// Notes when the notice sent last is taken, as it is taken.
void watchTaken()
{
    static bool watching = false;
    if (watching)
        return;
    watching = true;
    QTimer::singleShot(kPollMs, [] {
        watching = false;
        if (shownFor() < 0)
            watchTaken();
    });
}

// How long the next notice must still wait; 0 to go now.
int waitBefore(const Waiting &next)
{
    const qint64 shown = shownFor();
    if (shown < 0)
        return kPollMs;
    return next.afterShownMs > shown ? int(next.afterShownMs - shown) : 0;
}

// The first waiting notice written and its notice started.
void sendFirst()
{
    const QByteArray block = waiting().takeFirst().block;
    Sent &sent = lastSent();
    sent = {block, 0, {}, {}};
    sent.since.start();
    if (!NamedBlock::write(VopaNames::kDadidedMessage, block))
        return;
    const QString program = ProgramPath(VopaNames::kDadidedProgram);
    if (QFileInfo(program).isExecutable())
        QProcess::startDetached(program, {VopaSwitches::kDadidedMessage}, QString(), &sent.pid);
    watchTaken();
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
        if (const int wait = waitBefore(waiting().first())) {
            QTimer::singleShot(wait, sendWaiting);
            return;
        }
        sendFirst();
    }
}

} // namespace

void NoticePost::Post(const QByteArray &block, int afterShownMs)
{
    waiting().append({block, afterShownMs});
    if (waiting().size() == 1)
        sendWaiting();
}

void NoticePost::Flush()
{
    QElapsedTimer clock;
    clock.start();
    while (!waiting().isEmpty()) {
        if (const int wait = waitBefore(waiting().first()); wait > 0 && clock.elapsed() < kFlushMs) {
            QThread::msleep(qMin(wait, kPollMs));
            continue;
        }
        sendFirst();
    }
}
