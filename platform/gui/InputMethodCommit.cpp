#include "platform/gui/InputMethodCommit.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QPointer>

namespace {

InputMethodCommit::Module *g_module = nullptr;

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
// the program had committed, and keeps it out.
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
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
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
    using QObject::QObject;

    void forget()
    {
        m_word.clear();
        qApp->removeEventFilter(this);
    }

    QString m_word;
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
