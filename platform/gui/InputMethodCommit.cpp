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

    bool committed() const { return m_committed; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::InputMethod && !static_cast<QInputMethodEvent *>(event)->commitString().isEmpty())
            m_committed = true;
        return false;
    }

private:
    QPointer<QObject> m_target;
    bool m_committed = false;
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
    if (!watch.committed())
        askReset();
    return watch.committed();
}

void InputMethodCommit::SetModule(Module *module)
{
    g_module = module;
}
