/*
 * Builds each loader's TLS configuration from Qt's default, with peer verification and TLS 1.2 or
 * later, adding any registered test authorities. The mutex guards that list because callers can
 * run on different threads, such as PageFetcher's worker.
 */
#include "platform/net/http/NetTls.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

namespace {

QMutex s_mutex;
QList<QSslCertificate> s_testAuthority;

} // namespace

QSslConfiguration NetTls::Configuration()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    QMutexLocker lock(&s_mutex);
    if (!s_testAuthority.isEmpty())
        tls.addCaCertificates(s_testAuthority);
    return tls;
}

void NetTls::SetTestCertificateAuthority(const QList<QSslCertificate> &certificates)
{
    QMutexLocker lock(&s_mutex);
    s_testAuthority = certificates;
}
