#include "platform/gui/InputMethodCommit.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace {

InputMethodCommit::Module *g_module = nullptr;

// A modifier pressed alone types nothing. The input method holds every key
// until it has answered it and hands on those it leaves: on a loaded machine
// the Alt of Alt+F4, pressed before the close committed the word, reaches
// the program only after that commit, right before the engine's copy.
bool isModifierAlone(const QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R: return true;
    default: return false;
    }
}

// Sees whether the input method gave the object that has the keyboard a
// committed word while it was asked.
class CommitWatch : public QObject
{
public:
    explicit CommitWatch(QObject *target)
        : m_target(target)
    {
        m_target->installEventFilter(this);
    }
    ~CommitWatch() override
    {
        if (m_target)
            m_target->removeEventFilter(this);
    }

    // The word that came; empty when none.
    QString committed() const { return m_committed; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::InputMethod && !static_cast<QInputMethodEvent *>(event)->commitString().isEmpty())
            m_committed = static_cast<QInputMethodEvent *>(event)->commitString();
        return false;
    }

private:
    QPointer<QObject> m_target;
    QString m_committed;
};

// Watches every object's input method events for the late copy of the word
// the program had committed, and keeps it out while it may still come.
class LateCopyGuard : public QObject
{
public:
    // One for the application, made with its first word.
    static LateCopyGuard &instance()
    {
        static QPointer<LateCopyGuard> guard;
        if (!guard)
            guard = new LateCopyGuard(qApp);
        return *guard;
    }

    void expect(const QString &word)
    {
        if (word.isEmpty())
            return;
        if (m_word.isEmpty())
            qApp->installEventFilter(this);
        m_word = word;
        startWaiting();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            if (!isModifierAlone(static_cast<QKeyEvent *>(event)))
                forget();
            return false;
        }
        if (event->type() != QEvent::InputMethod)
            return false;
        const auto *input = static_cast<QInputMethodEvent *>(event);
        if (input->commitString().isEmpty() && input->preeditString().isEmpty())
            return false;
        const bool copy = input->commitString() == m_word && input->preeditString().isEmpty();
        forget();
        return copy;
    }

private:
    explicit LateCopyGuard(QObject *parent)
        : QObject(parent)
    {
        m_wait.setSingleShot(true);
        m_wait.setTimerType(Qt::PreciseTimer);
        connect(&m_wait, &QTimer::timeout, this, &LateCopyGuard::waitEnds);
    }

    void startWaiting()
    {
        m_waiting.start();
        m_wait.start(InputMethodCommit::kLateCopyMs);
    }

    // The wait counts time the program was free to read the copy. A road
    // that holds the program past it (a box read, a paper opened) leaves
    // the copy unread in its queue and the wait's end comes late: it starts
    // again from now, when the copy is read at once.
    void waitEnds()
    {
        if (m_waiting.elapsed() > InputMethodCommit::kLateCopyMs * 3 / 2) {
            startWaiting();
            return;
        }
        forget();
    }

    void forget()
    {
        m_word.clear();
        m_wait.stop();
        qApp->removeEventFilter(this);
    }

    QString m_word;
    QTimer m_wait;
    QElapsedTimer m_waiting;
};

void askCommit()
{
    if (g_module)
        g_module->commit();
    else
        QGuiApplication::inputMethod()->commit();
}

void askReset()
{
    if (g_module)
        g_module->reset();
    else
        QGuiApplication::inputMethod()->reset();
}

} // namespace

bool InputMethodCommit::CommitAtKeyboard()
{
    QObject *focus = QGuiApplication::focusObject();
    if (!focus)
        return false;
    CommitWatch watch(focus);
    askCommit();
    if (watch.committed().isEmpty())
        askReset();
    ExpectLateCopy(watch.committed());
    return !watch.committed().isEmpty();
}

void InputMethodCommit::ExpectLateCopy(const QString &word)
{
    LateCopyGuard::instance().expect(word);
}

void InputMethodCommit::SetModule(Module *module)
{
    g_module = module;
}
