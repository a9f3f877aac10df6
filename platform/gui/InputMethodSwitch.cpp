#include "platform/gui/InputMethodSwitch.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QWidget>

namespace {

const QString kRequestName = QStringLiteral("InputMethodSwitch");
// How long a first showing waits for fcitx5 to know the window's input.
constexpr int kKnownWithinMs = 15000;
constexpr int kLookEveryMs = 50;
// How long fcitx5 may take to know the window's input before the input is
// given the focus again.
constexpr int kRefocusEveryMs = 2000;

// A call of fcitx5's controller. Where fcitx5 does not run, the bus is not
// to start it for this (it names a service file): the desktop uses another
// framework, or none.
QDBusMessage controllerCall(const QString &method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.fcitx.Fcitx5"), QStringLiteral("/controller"),
                                                       QStringLiteral("org.fcitx.Fcitx.Controller1"), method);
    call.setAutoStartService(false);
    return call;
}

// fcitx5's controller switches the input that has the keyboard.
void ask(bool open)
{
    QDBusConnection::sessionBus().send(controllerCall(open ? QStringLiteral("Activate") : QStringLiteral("Deactivate")));
}

// The program types through fcitx5's own module of Qt, which tells fcitx5
// of its inputs itself, a moment after they first have the keyboard.
bool typesThroughFcitx5()
{
    const QString module = qEnvironmentVariable("QT_IM_MODULE").toLower();
    return module == u"fcitx" || module == u"fcitx5";
}

// The inputs of this program that fcitx5 has as having the keyboard, by
// their ids, from its controller's list of inputs ("IC [id] program:name
// ... focus:1").
QSet<QString> focusedInputs(const QString &list)
{
    static const QRegularExpression line(QStringLiteral("IC \\[(\\w+)\\] program:(\\S*) .*focus:1"));
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QSet<QString> ids;
    for (auto it = line.globalMatch(list); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(2) == program)
            ids.insert(match.captured(1));
    }
    return ids;
}

// One request waiting for its window to have the keyboard.
class Request : public QObject
{
public:
    Request(QWidget *window, bool open)
        : QObject(window)
        , m_open(open)
        , m_waitForFcitx5(typesThroughFcitx5())
    {
        setObjectName(kRequestName);
        if (window->isActiveWindow()) {
            AskSoon();
            return;
        }
        window->installEventFilter(this);
        // An input of this program that had the keyboard before the window
        // is not the window's own.
        if (m_waitForFcitx5)
            LookUpInputs([this](const QSet<QString> &focused) { m_before = focused; });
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
    // the keyboard, and the request goes after that. fcitx5's module makes
    // the window's input known to fcitx5 only some time after its first
    // activation; until then fcitx5's controller would switch the input of
    // the program that had the keyboard before. So through that module the
    // request waits until fcitx5 has an input of this program, other than
    // one it had before, as the one with the keyboard, and is dropped where
    // it never does.
    void AskSoon()
    {
        m_deadline.setRemainingTime(kKnownWithinMs);
        m_refocus.setRemainingTime(kRefocusEveryMs);
        QTimer::singleShot(0, this, [this] { m_waitForFcitx5 ? AskOnceKnown() : AskNow(); });
    }

    void AskNow()
    {
        ask(m_open);
        deleteLater();
    }

    void AskOnceKnown()
    {
        LookUpInputs([this](const QSet<QString> &focused) {
            if (!(focused - m_before).isEmpty())
                AskNow();
            else if (m_deadline.hasExpired())
                deleteLater();
            else {
                if (m_refocus.hasExpired()) {
                    Refocus();
                    m_refocus.setRemainingTime(kRefocusEveryMs);
                }
                QTimer::singleShot(kLookEveryMs, this, [this] { AskOnceKnown(); });
            }
        });
    }

    // fcitx5's module misses the window's focus where the window is
    // activated while the module is still making its input (a busy
    // desktop): fcitx5 then never has it as the one with the keyboard until
    // the focus moves. Giving the focus to the same widget again tells it.
    void Refocus()
    {
        auto *window = static_cast<QWidget *>(parent());
        QWidget *input = window->focusWidget();
        if (!window->isActiveWindow() || !input)
            return;
        input->clearFocus();
        input->setFocus(Qt::OtherFocusReason);
    }

    // Calls then with this program's inputs that have the keyboard; where
    // fcitx5 does not answer, the request is dropped.
    template<typename Then>
    void LookUpInputs(Then then)
    {
        auto *watcher = new QDBusPendingCallWatcher(
            QDBusConnection::sessionBus().asyncCall(controllerCall(QStringLiteral("DebugInfo"))), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, then] {
            watcher->deleteLater();
            const QDBusPendingReply<QString> reply = *watcher;
            if (reply.isError())
                deleteLater();
            else
                then(focusedInputs(reply.value()));
        });
    }

    bool m_open;
    bool m_waitForFcitx5;
    QSet<QString> m_before;
    QDeadlineTimer m_deadline;
    QDeadlineTimer m_refocus;
};

} // namespace

void InputMethodSwitch::SetOpen(QWidget *window, bool open)
{
    delete window->findChild<QObject *>(kRequestName, Qt::FindDirectChildrenOnly);
    new Request(window, open);
}
