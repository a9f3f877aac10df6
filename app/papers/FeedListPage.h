#pragma once

#include "app/frame/FrameContext.h"

#include <QString>

// The feed list page: the items of the box's feed papers (".dat", and a
// file the feed fetcher names) newest first as "rsslist.html" in the box's
// folder, shown in the second browser host.
class FeedListPage
{
public:
    explicit FeedListPage(const FrameContext &frame);

    // false, after the message, when the page could not be written.
    bool Build(const QString &extraFeed);
    // The file the feed fetcher's report names (UTF-16 or UTF-8 bytes).
    static QString FeedFileOf(const QByteArray &report);

private:
    FrameContext m_frame;
};
