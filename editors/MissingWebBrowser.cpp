/*
 * Stands in for a browser when the web module cannot load: a centred, mouse-selectable label shows
 * the load error, and each navigation records its address, marks the page complete and reports
 * completion through the same two signals an engine emits.
 */
#include "editors/MissingWebBrowser.h"

#include "common/StringIds.h"
#include "common/StringTable.h"

#include <QLabel>
#include <QVBoxLayout>

MissingWebBrowser::MissingWebBrowser(const QString &reason, int id, QWidget *parent)
    : IWebBrowser(parent)
    , m_message(new QLabel(LoadString(IDS_WEB_MODULE_MISSING).arg(reason), this))
{
    setObjectName(QString::number(id));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_message);
}

void MissingWebBrowser::Navigate(const QString &url)
{
    m_strRequestedURL = url;
    const QString location = url.isEmpty() ? QStringLiteral("about:blank") : url;
    // A blank navigation while already blank emits nothing, although the requested URL above is
    // still recorded.
    if (location == u"about:blank" && m_location == location)
        return;
    m_location = location;
    m_readyState = READYSTATE_COMPLETE;
    // Completed later, as an engine completes: the caller has its handlers
    // connected by then.
    QMetaObject::invokeMethod(
        this,
        [this, location = m_location] {
            // location is captured by value, so the signals carry this navigation's address even
            // if a later Navigate changes m_location before the queued call runs.
            emit NavigateComplete2(this, location);
            emit DocumentComplete(this, location);
        },
        Qt::QueuedConnection);
}

QUrl MissingWebBrowser::Url() const
{
    return m_location.startsWith(u'/') ? QUrl::fromLocalFile(m_location) : QUrl(m_location);
}

QString MissingWebBrowser::Message() const
{
    return m_message->text();
}
