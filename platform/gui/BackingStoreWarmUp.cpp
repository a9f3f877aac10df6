/*
 * Start sizes the window's backing store at once and, when it is an image in memory, hands its
 * bytes to a thread that brings in their pages. The filter on the window's QWindow joins that
 * thread at the first expose, update request or platform surface event, or in the destructor, so
 * the thread has ended before the paint that may replace the store.
 */
#include "platform/gui/BackingStoreWarmUp.h"

#include "platform/PageWarmUp.h"

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QWidget>
#include <QWindow>

void BackingStoreWarmUp::Start(QWidget *window)
{
    QBackingStore *store = window->backingStore();
    if (!store || !window->windowHandle())
        return;
    // The first paint finds the store at the window's size and keeps it.
    store->resize(window->size());
    const QPaintDevice *device = store->paintDevice();
    // Only a raster store is an image whose bytes the thread can read; any other kind gets no
    // warm-up.
    if (!device || device->devType() != QInternal::Image)
        return;
    const auto *image = static_cast<const QImage *>(device);
    if (image->constBits() && image->sizeInBytes() > 0)
        new BackingStoreWarmUp(window, image->constBits(), image->sizeInBytes());
}

BackingStoreWarmUp::BackingStoreWarmUp(QWidget *window, const uchar *bits, qsizetype bytes)
    : QObject(window)
    , m_window(window->windowHandle())
    , m_thread([bits, bytes] { BringInPages(bits, size_t(bytes)); })
{
    m_window->installEventFilter(this);
}

BackingStoreWarmUp::~BackingStoreWarmUp()
{
    Finish();
}

bool BackingStoreWarmUp::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Expose:
    case QEvent::UpdateRequest:
    // Each of these comes before a paint can touch the store, so the join has to happen here
    // rather than later.
    case QEvent::PlatformSurface:
        Finish();
        deleteLater();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void BackingStoreWarmUp::Finish()
{
    if (m_thread.joinable())
        m_thread.join();
    if (m_window)
        m_window->removeEventFilter(this);
}
