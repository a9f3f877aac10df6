/*
 * RecordingSink counts and orders the callbacks a CInetLoader makes: completions with their id and
 * status, and notifications split by the code in the high word of wParam, reading the loader's
 * percent on each progress.
 */
#pragma once

#include "platform/net/http/CInetLoader.h"
#include "tests/support/TestWait.h"

#include <QStringList>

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
        // The notification code is the high word of wParam; the low word is not read here.
        const WORD code = WORD(wParam >> 16);
        if (code == CInetLoader::kProgress) {
            ++progress;
            // Without a loader set, progress is still counted but no percent is recorded.
            if (loader)
                percents.append(loader->GetPercent());
        }
        // Any code other than kComplete is recorded as "progress", so the order shows whether
        // OnLoadComplete came before the completion notification.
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
