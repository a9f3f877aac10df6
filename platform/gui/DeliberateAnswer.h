#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QDialog;
class QKeyEvent;

// Keeps a question whose losing answer throws away what the user typed
// (a paper's typing, papers, settings) from being given that answer by a
// key the user meant for something else. Its losing buttons answer only to
// a click or Alt and their letter: no bare letter (a message box presses a
// button at its letter alone), no focus, so neither Tab, Space nor Return
// reaches them. Keys typed ahead answer nothing: those that reach the
// question within its first moment after it takes the keyboard, and those
// that follow them without a pause (the rest of a word being typed).
// Lives as long as the question, its child.
class DeliberateAnswer : public QObject
{
public:
    // How long a question takes the keyboard before a key answers it, and
    // the pause that ends a run of keys typed ahead.
    static constexpr int kTypedAheadMs = 500;

    DeliberateAnswer(QDialog &question, const QList<QAbstractButton *> &losing);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool IsForQuestion(QObject *watched) const;
    bool TypedAhead();
    bool PressesLosingByLetter(const QKeyEvent &key) const;

    QDialog &m_question;
    QList<QPointer<QAbstractButton>> m_losing;
    // Since the question took the keyboard, and since the last key typed ahead.
    QElapsedTimer m_active;
    QElapsedTimer m_lastAhead;
};
