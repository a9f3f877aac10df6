/*
 * Watches the whole application's keys for as long as the dialog, its parent, lives. The losing
 * buttons lose focus and default status. Showing or activating the dialog restarts a timer. Keys
 * aimed at the dialog or its children are swallowed when they are typed ahead, or when a bare key
 * matches a losing button's shortcut.
 */
#include "platform/gui/DeliberateAnswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

DeliberateAnswer::DeliberateAnswer(QDialog &question, const QList<QAbstractButton *> &losing)
    : QObject(&question)
    , m_question(question)
{
    for (QAbstractButton *button : losing) {
        m_losing.append(button);
        button->setFocusPolicy(Qt::NoFocus);
        if (auto *push = qobject_cast<QPushButton *>(button)) {
            push->setAutoDefault(false);
            // Not default, so Return presses none of them.
            push->setDefault(false);
        }
    }
    // Keys go to the question's focus widget, and shortcuts are asked of it:
    // the whole program's events are looked at while the question lives.
    qApp->installEventFilter(this);
}

bool DeliberateAnswer::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::WindowActivate:
        if (watched == &m_question)
            m_active.start();
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        break;
    default:
        return false;
    }
    if (!IsForQuestion(watched))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (TypedAhead() || (event->type() == QEvent::KeyPress && PressesLosingByLetter(*key))) {
        // An override accepted keeps the key from any shortcut too.
        event->accept();
        return true;
    }
    return false;
}

bool DeliberateAnswer::IsForQuestion(QObject *watched) const
{
    auto *widget = qobject_cast<QWidget *>(watched);
    return widget && (widget == &m_question || m_question.isAncestorOf(widget));
}

bool DeliberateAnswer::TypedAhead()
{
    // Example: with the dialog activated at 0 ms, keys at 300 and 700 ms are both swallowed, the
    // second because it comes 400 ms after the first; a key at 1300 ms, with no key event in
    // between, goes through. Before any Show or activation, every key is swallowed.
    const bool ahead = !m_active.isValid() || m_active.elapsed() < kTypedAheadMs
        || (m_lastAhead.isValid() && m_lastAhead.elapsed() < kTypedAheadMs);
    if (ahead)
        m_lastAhead.start();
    return ahead;
}

bool DeliberateAnswer::PressesLosingByLetter(const QKeyEvent &key) const
{
    if (key.modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))
        return false;
    for (const QPointer<QAbstractButton> &button : m_losing) {
        const QKeySequence letter = button ? button->shortcut() : QKeySequence();
        // Compares only the key of the shortcut's first combination.
        if (!letter.isEmpty() && letter[0].key() == key.key())
            return true;
    }
    return false;
}
