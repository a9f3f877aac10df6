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
    if (watched != m_window || event->type() != QEvent::WinIdChange)
        return false;
    const WId id = m_window->internalWinId();
    if (!id)
        return false;
    const bool madeAnew = m_id && id != m_id;
    m_id = id;
    // The window is shown again only after it was made: the dialogs go
    // above it then.
    if (madeAnew)
        QMetaObject::invokeMethod(this, &OwnedWindows::Restack, Qt::QueuedConnection);
    return false;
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
