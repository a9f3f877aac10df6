#pragma once

#include "common/WinTypes.h"

#include <QByteArray>
#include <QString>

class IInetLoader;

// One https address fetched into memory, as its owner drives it: a
// CInetLoader (platform/net/http), or in the main program a ModuleInetLoader,
// whose CInetLoader comes with the net module. Progress and the end are told
// to an IInetLoader.
class IInetTransfer
{
public:
    static constexpr qint64 kDefaultMaxSize = 64LL * 1024 * 1024;
    static constexpr int kDefaultIdleTimeoutMs = 30000;
    static constexpr int kDefaultTotalTimeoutMs = 10 * 60 * 1000;

    // Why the last transfer gave no usable answer. An HTTP error status is
    // not a failure here: its page arrives as data with its status code.
    // Unavailable: the network code itself could not be loaded.
    enum class Failure { None, Refused, Network, Tls, TooLarge, TimedOut, Unavailable };

    virtual ~IInetTransfer() = default;

    virtual void SetMaxSize(qint64 bytes) = 0;
    // idle: nothing arrived for one to two such periods; total: the whole
    // transfer. 0 for none.
    virtual void SetTimeouts(int idleMs, int totalMs) = 0;
    virtual void SetUserAgent(const QString &agent) = 0;

    // Starts fetching url for callback, stopping a transfer that still runs.
    // FALSE, with nothing started, for a null callback or an address that is
    // not https.
    virtual BOOL Load(const QString &url, IInetLoader *callback) = 0;
    // Ends a transfer at once, without notice.
    virtual void Stop() = 0;
    // Stops and forgets the data and the state.
    virtual void Reset() = 0;

    virtual bool IsBusy() const = 0;
    virtual const QByteArray &GetData() const = 0;
    virtual int GetStatusCode() const = 0;
    virtual Failure GetFailure() const = 0;
};
