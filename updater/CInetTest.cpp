/*
 * Downloads one file into memory through a loader bounded in size and time, then writes it into a
 * chosen folder under the decoded last segment of its address. DownloadToFolder records the folder
 * and name before the transfer starts. The loader calls OnLoadComplete at the end, which writes
 * the file, frees the buffer and hands a single success flag to the subclass through
 * OnDownloadFinished.
 */
#include "updater/CInetTest.h"

#include "platform/AtomicFile.h"

#include <QDir>

namespace {

// The transfer fails after 60 seconds without data or after one hour in all.
constexpr int kIdleTimeoutMs = 60 * 1000;
constexpr int kTotalTimeoutMs = 60 * 60 * 1000;

} // namespace

CInetTest::CInetTest()
{
    m_loader.SetMaxSize(kMaxInstaller);
    m_loader.SetTimeouts(kIdleTimeoutMs, kTotalTimeoutMs);
}

CInetTest::~CInetTest()
{
    m_loader.Stop();
}

bool CInetTest::DownloadToFolder(const QString &folder, const QString &url)
{
    m_folder = folder;
    m_name = LocalFileName(QUrl(url, QUrl::StrictMode));
    // A refused name also leaves DownloadPath empty, so it never points at the folder itself.
    if (m_name.isEmpty())
        return false;
    return m_loader.Load(url, this);
}

void CInetTest::StopDownload()
{
    m_loader.Stop();
}

QString CInetTest::DownloadPath() const
{
    return m_name.isEmpty() ? QString() : QDir(m_folder).filePath(m_name);
}

QString CInetTest::LocalFileName(const QUrl &url)
{
    const QString name = url.fileName(QUrl::FullyDecoded);
    // Refusing "/" and the dot segments keeps the file inside the folder; a decoded "%2F" would
    // otherwise add a directory level.
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/'))
        return {};
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return {};
    }
    return name;
}

void CInetTest::OnLoadComplete(int, int statusCode)
{
    // Success needs no loader failure, status 200 and at least one byte, so an empty 200 answer
    // counts as failed.
    const bool arrived = m_loader.GetFailure() == CInetLoader::Failure::None && statusCode == 200
                         && m_loader.GetSize() > 0;
    const bool written = arrived && AtomicFile::writeOwn(DownloadPath(), m_loader.GetData());
    // The installer is on disk now; its bytes need not stay in memory.
    m_loader.Reset();
    OnDownloadFinished(written);
}
