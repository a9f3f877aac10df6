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

namespace {

constexpr int kPollMs = 20;

QList<QByteArray> &waiting()
{
    static QList<QByteArray> notices;
    return notices;
}

// The notice this process wrote last, and the notice process started to
// take it.
struct Sent
{
    QByteArray block;
    qint64 pid = 0;
    QElapsedTimer since;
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

// The first waiting notice written and its notice started.
void sendFirst()
{
    const QByteArray block = waiting().takeFirst();
    Sent &sent = lastSent();
    sent = {block, 0, {}};
    sent.since.start();
    if (!NamedBlock::write(VopaNames::kDadidedMessage, block))
        return;
    const QString program = ProgramPath(VopaNames::kDadidedProgram);
    if (QFileInfo(program).isExecutable())
        QProcess::startDetached(program, {VopaSwitches::kDadidedMessage}, QString(), &sent.pid);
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
    if (waiting().size() == 1)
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
