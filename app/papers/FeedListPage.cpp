/*
 * Gathers the items of the current paper set's ".dat" feed papers, plus an extra file, into
 * "rsslist.html" in the current box's folder, then shows it in the second browser host. Before
 * writing, a different file already at that path is saved as a backup. The new page loses every
 * group or other read permission that any feed paper lacked.
 */
#include "app/papers/FeedListPage.h"

#include "app/boxes/BoxSwitch.h"
#include "app/hosts/FrameHost.h"
#include "app/papers/BackupBrowser.h"
#include "common/StringIds.h"
#include "editors/CWBParent.h"
#include "editors/IWebBrowser.h"
#include "platform/AtomicFile.h"
#include "platform/WholeFile.h"
#include "platform/gui/Prompt.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"
#include "store/PathParts.h"
#include "store/RssListPage.h"
#include "store/codec/CTextCodeConverter.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// The read permissions of the group and others that the open file lacks.
mode_t closedTo(int fd)
{
    struct stat st;
    // For a file of mode 0640 the result is S_IROTH (others can't read it). If fstat fails the
    // result is 0, which closes nothing.
    return ::fstat(fd, &st) == 0 ? (S_IRGRP | S_IROTH) & ~st.st_mode : 0;
}

} // namespace

FeedListPage::FeedListPage(const FrameContext &frame)
    : m_frame(frame)
{
}

QString FeedListPage::FeedFileOf(const QByteArray &report)
{
    // Bytes holding a NUL with an even length are read as UTF-16, anything else as UTF-8. The path
    // is then cut at its first NUL, so "a\0b\0\0\0" gives "ab".
    QString path = report.contains('\0') && report.size() % 2 == 0
                       ? QString::fromUtf16(reinterpret_cast<const char16_t *>(report.constData()), report.size() / 2)
                       : QString::fromUtf8(report);
    const qsizetype end = path.indexOf(QChar(0));
    return end < 0 ? path : path.left(end);
}

bool FeedListPage::KeepReplacedFile(const QString &path, const QByteArray &page) const
{
    // A link in the page's place is replaced, never read nor written
    // through: what it points to is no page of ours.
    if (QFileInfo(path).isSymLink() || !QFileInfo::exists(path))
        return true;
    // A file that exists but can't be read is reported as not kept, which stops the page from
    // being written.
    const WholeFile::Bytes read = WholeFile::read(path);
    if (!read.read())
        return false;
    const QByteArray &replaced = read.bytes;
    // The page about to be written, or the one this window wrote last, needs no backup.
    if (replaced == page || replaced == m_written)
        return true;
    PaperBackups backups = BackupBrowser::Backups(m_frame.files, m_frame.boxes);
    // The backup is named from the file's base name, "rsslist" here; an empty result counts as
    // failure.
    return !backups.WriteBackup(replaced, QFileInfo(path).completeBaseName()).isEmpty();
}

bool FeedListPage::WritePage(const QString &path, const QByteArray &page, mode_t unreadable)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    // lstat fails when nothing is there, so a new page is created with the closed read bits left
    // out of 0666.
    if (::lstat(native.constData(), &st) != 0)
        return AtomicFile::create(path, page, nullptr, 0666 & ~unreadable);
    // An existing regular file has the closed bits taken away first, keeping its other permission
    // bits.
    if (S_ISREG(st.st_mode) && (st.st_mode & unreadable) != 0)
        ::chmod(native.constData(), st.st_mode & 07777 & ~unreadable);
    return AtomicFile::writeOwn(path, page);
}

bool FeedListPage::Build(const QString &extraFeed)
{
    QStringList feeds;
    for (int i = 0; i < m_frame.files.GetPaperCount(); ++i)
        feeds.append(m_frame.files.GetPaperPath(i));
    // The extra feed is added only if it is not already one of the papers.
    if (!extraFeed.isEmpty() && !feeds.contains(extraFeed))
        feeds.append(extraFeed);

    // Feed papers are text of the ANSI code page; unreadable ones are
    // passed over.
    QList<RSSDATA> items;
    mode_t unreadable = 0;
    for (const QString &feed : std::as_const(feeds)) {
        // The suffix test ignores case, so ".DAT" counts too.
        if (QFileInfo(feed).suffix().compare(u"dat", Qt::CaseInsensitive) != 0)
            continue;
        QFile file(feed);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const WholeFile::Bytes read = WholeFile::read(file);
        QString text;
        if (!read.read() || !m_frame.converter.ConvertToUnicode(QStringLiteral("shift-jis"), read.bytes, text))
            continue;
        RssListPage::ReadItems(text, items);
        // The bits are OR-ed over all feeds read, so one closed feed closes the whole page.
        unreadable |= closedTo(file.handle());
    }

    const CTopic *box = m_frame.boxes.GetTopic(CFileSet::kCurrent);
    const QString page = PathParts::Join(box ? box->GetPath() : QString(), QStringLiteral("rsslist.html"));
    const QByteArray bytes = RssListPage::BuildPage(items).toUtf8();
    // The page is a file of the box: the list is read again once, as the
    // program's own change.
    m_frame.parts.boxes->m_watch.bOwnListChange = 1;
    if (!box || !KeepReplacedFile(page, bytes) || !WritePage(page, bytes, unreadable)) {
        Prompt::Information(m_frame.host.Window(), IDS_FEED_PAGE_FAILED);
        return false;
    }
    // m_written changes only after a successful write, so a failed write keeps the previous page
    // as the one not to back up.
    m_written = bytes;
    CWBParent *host = m_frame.panes.secondHost;
    // Here the page is already written but can't be shown, so it returns false without a message.
    if (!host)
        return false;
    host->CreateControls(FALSE);
    host->GetBrowser()->Navigate(page);
    return true;
}
