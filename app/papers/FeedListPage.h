#pragma once

#include "app/frame/FrameContext.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// The feed list page: the items of the box's feed papers (".dat", and a
// file the feed fetcher names) newest first as "rsslist.html" in the box's
// folder, shown in the second browser host. A file of that name that is not
// the page as last written here (a paper of the user's own) goes to the
// backups before the page replaces it. The page is read by no one a feed
// paper it shows is closed to.
class FeedListPage
{
public:
    explicit FeedListPage(const FrameContext &frame);

    // false, after the message, when the page could not be written.
    bool Build(const QString &extraFeed);
    // The file the feed fetcher's report names (UTF-16 or UTF-8 bytes).
    static QString FeedFileOf(const QByteArray &report);

private:
    // Keeps the file the page is to replace among the backups, unless it
    // holds the page itself; false when it could not be kept.
    bool KeepReplacedFile(const QString &path, const QByteArray &page) const;
    // Writes the page at path, without the read permissions in unreadable:
    // a new page is made so, one there before loses them first.
    static bool WritePage(const QString &path, const QByteArray &page, mode_t unreadable);

    FrameContext m_frame;
    // The page as this window last wrote it.
    QByteArray m_written;
};
