#pragma once

#include "platform/net/http/CInetLoader.h"

#include <QString>
#include <QUrl>

// The download sink of the update tool: fetches the installer into memory
// through its loader and writes it into a folder under the last segment of
// its address. The owner hears the end through OnDownloadFinished.
class CInetTest : public IInetLoader
{
public:
    // The largest installer taken.
    static constexpr qint64 kMaxInstaller = 512LL * 1024 * 1024;

    CInetTest();
    ~CInetTest() override;

    // Starts the download of url into folder; false when the address is not
    // https or yields no usable file name, and nothing starts.
    bool DownloadToFolder(const QString &folder, const QString &url);
    void StopDownload();
    // The file the download writes (or wrote).
    QString DownloadPath() const;

    // The address's last segment, decoded; empty when it is empty, "." or
    // "..", or holds a control character or a "/".
    static QString LocalFileName(const QUrl &url);

protected:
    // written: the whole answer (status 200) is in DownloadPath().
    virtual void OnDownloadFinished(bool written) = 0;

    CInetLoader m_loader{0};

private:
    void OnLoadComplete(int id, int statusCode) override;
    void OnLoadNotify(UINT, WPARAM, LPARAM) override {}

    QString m_folder;
    QString m_name;
};
