#pragma once

#include <QList>

class QSslCertificate;
class QSslConfiguration;

// The TLS set-up of every transfer of the loaders: the system's
// authorities, TLS 1.2 or later, and the peer verified.
class NetTls
{
public:
    // The system's authorities, plus the test authority when a test gave
    // one.
    static QSslConfiguration Configuration();
    // Tests run their servers with an authority of their own; it is trusted
    // by this process only, beside the system's, and never stored.
    static void SetTestCertificateAuthority(const QList<QSslCertificate> &certificates);
};
