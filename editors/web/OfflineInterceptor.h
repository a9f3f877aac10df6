#pragma once

#include <QWebEngineUrlRequestInterceptor>

#include <atomic>

// The browser's offline switch. While it is on, no request of any page goes
// to the network (http, https, ftp, ws, wss): a paper shows what its own
// folder holds. Like the connected state it stands for, it is one switch for
// the whole program.
class OfflineInterceptor : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void setOffline(bool offline) { m_offline.store(offline); }
    bool isOffline() const { return m_offline.load(); }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

    static bool isNetworkScheme(const QString &scheme);

private:
    std::atomic_bool m_offline{false};
};
