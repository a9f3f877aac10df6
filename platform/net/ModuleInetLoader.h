#pragma once

#include "platform/net/IInetTransfer.h"

#include <memory>

// A loader whose transfer comes from the net module (vopanet.so), loaded
// with the first Load: Qt Network and the libraries it brings (Kerberos,
// the proxy library) cost nothing to a start, and the main program fetches
// only long after its first window. Without the module a Load fails at once
// (FALSE, Failure::Unavailable), as for a refused address, so its owner
// takes its usual failure path; the module is looked for once, and its
// absence logged, not shown.
class ModuleInetLoader : public IInetTransfer
{
public:
    explicit ModuleInetLoader(int id);
    ~ModuleInetLoader() override;

    void SetMaxSize(qint64 bytes) override;
    void SetTimeouts(int idleMs, int totalMs) override;
    void SetUserAgent(const QString &agent) override;

    BOOL Load(const QString &url, IInetLoader *callback) override;
    void Stop() override;
    void Reset() override;

    bool IsBusy() const override;
    const QByteArray &GetData() const override;
    int GetStatusCode() const override;
    Failure GetFailure() const override;

    // Whether the module is loaded in this process.
    static bool IsModuleLoaded();
    // Tests: a stand-in for the module's file; empty for the real one.
    static void UseModulePath(const QString &path);

private:
    std::unique_ptr<IInetTransfer> NewTransfer() const;

    const int m_id;
    std::unique_ptr<IInetTransfer> m_transfer;
    // What the owner set before there was a transfer to take it.
    qint64 m_maxSize = kDefaultMaxSize;
    int m_idleMs = kDefaultIdleTimeoutMs;
    int m_totalMs = kDefaultTotalTimeoutMs;
    QString m_userAgent;
    bool m_unavailable = false;
};
