#include "platform/gui/OwnedWindows.h"

#include "platform/gui/DisplayConnection.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>

namespace {

const QString kName = QStringLiteral("OwnedWindows");

bool isOwnedBy(const QWidget *dialog, const QWidget *window)
{
    return dialog->parentWidget() && dialog->parentWidget()->window() == window;
}

// Every widget whole: a widget already marked in part (a strip's changed
// button) would otherwise be painted in that part alone, the window's own
// mark leaving it out.
void updateAll(QWidget *window)
{
    window->update();
    for (QWidget *widget : window->findChildren<QWidget *>())
        widget->update();
}

} // namespace

void OwnedWindows::KeepAbove(QWidget *window)
{
    if (!window || window->findChild<QObject *>(kName, Qt::FindDirectChildrenOnly))
        return;
    new OwnedWindows(window);
}

OwnedWindows::OwnedWindows(QWidget *window)
    : QObject(window)
    , m_window(window)
    , m_id(window->internalWinId())
{
    setObjectName(kName);
    window->installEventFilter(this);
}

bool OwnedWindows::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_exposing && event->type() == QEvent::Expose && m_exposing->isExposed()) {
        // Before the window handles its expose: the paint it makes then
        // takes the whole window.
        m_exposing->removeEventFilter(this);
        m_exposing = nullptr;
        updateAll(m_window);
        return false;
    }
    if (watched != m_window || event->type() != QEvent::WinIdChange)
        return false;
    const WId id = m_window->internalWinId();
    if (!id)
        return false;
    const bool madeAnew = m_id && id != m_id;
    m_id = id;
    // The window is shown again only after it was made: its widgets are
    // painted and the dialogs go above it then.
    if (madeAnew)
        QMetaObject::invokeMethod(this, &OwnedWindows::TakeOver, Qt::QueuedConnection);
    return false;
}

void OwnedWindows::TakeOver()
{
    Repaint();
    Restack();
}

void OwnedWindows::Repaint()
{
    // Qt paints the whole new window at its first expose only while its
    // new store is unsized, and flushes the rest as it is: a store sized
    // before that expose (by a resize of the store at a show) would be
    // shown black. So the whole window is painted once it is exposed.
    QWindow *window = m_window->windowHandle();
    if (!window || window->isExposed()) {
        updateAll(m_window);
        return;
    }
    if (m_exposing)
        m_exposing->removeEventFilter(this);
    m_exposing = window;
    window->installEventFilter(this);
}

void OwnedWindows::Restack()
{
    for (QWidget *dialog : QApplication::topLevelWidgets()) {
        if (dialog == m_window || !dialog->isVisible() || !dialog->windowHandle() || !isOwnedBy(dialog, m_window))
            continue;
        dialog->windowHandle()->setTransientParent(m_window->windowHandle());
        DisplayConnection::SetTransientFor(unsigned(dialog->winId()), unsigned(m_window->winId()));
        dialog->raise();
    }
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && isOwnedBy(modal, m_window))
        modal->activateWindow();
}
