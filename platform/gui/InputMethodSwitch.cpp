#include "platform/gui/InputMethodSwitch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QEvent>
#include <QWidget>

namespace {

const QString kRequestName = QStringLiteral("InputMethodSwitch");

// fcitx5's controller switches the input that has the keyboard. Where fcitx5
// does not run, the bus is not to start it for this (it names a service
// file): the desktop uses another framework, or none.
void ask(bool open)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.fcitx.Fcitx5"), QStringLiteral("/controller"), QStringLiteral("org.fcitx.Fcitx.Controller1"),
        open ? QStringLiteral("Activate") : QStringLiteral("Deactivate"));
    call.setAutoStartService(false);
    QDBusConnection::sessionBus().send(call);
}

// One request waiting for its window to have the keyboard.
class Request : public QObject
{
public:
    Request(QWidget *window, bool open)
        : QObject(window)
        , m_open(open)
    {
        setObjectName(kRequestName);
        if (window->isActiveWindow())
            AskSoon();
        else
            window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate) {
            watched->removeEventFilter(this);
            AskSoon();
        }
        return false;
    }

private:
    // Once the event loop turns: as the window is activated, the input
    // method's plugin of the program tells the framework which input has
    // the keyboard, and the request goes after that.
    void AskSoon()
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                ask(m_open);
                deleteLater();
            },
            Qt::QueuedConnection);
    }

    bool m_open;
};

} // namespace

void InputMethodSwitch::SetOpen(QWidget *window, bool open)
{
    delete window->findChild<QObject *>(kRequestName, Qt::FindDirectChildrenOnly);
    new Request(window, open);
}
