#pragma once

#include "platform/net/CInetLoader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <functional>

// Runs the event loop until done says so; the time limit only keeps a
// broken test from hanging.
inline bool WaitUntil(const std::function<bool()> &done, int limitMs = 20000)
{
    QDeadlineTimer deadline(limitMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// Records what a loader tells its owner.
class RecordingSink : public IInetLoader
{
public:
    void OnLoadComplete(int id, int statusCode) override
    {
        ++completions;
        lastId = id;
        lastStatus = statusCode;
        order.append(QStringLiteral("complete"));
    }
    void OnLoadNotify(UINT message, WPARAM wParam, LPARAM) override
    {
        messages.append(message);
        const WORD code = WORD(wParam >> 16);
        if (code == CInetLoader::kProgress) {
            ++progress;
            if (loader)
                percents.append(loader->GetPercent());
        }
        order.append(code == CInetLoader::kComplete ? QStringLiteral("notify-complete") : QStringLiteral("progress"));
    }
    bool ended() const { return completions > 0; }

    const CInetLoader *loader = nullptr;
    QList<qint64> percents;
    int completions = 0;
    int lastId = -1;
    int lastStatus = -1;
    int progress = 0;
    QList<UINT> messages;
    QStringList order;
};
