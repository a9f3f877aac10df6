#pragma once

#include "platform/WorkUnderWay.h"
#include "platform/gui/ProgressWindow.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QWidget;

// How far work that the window's own thread does is (a move of many
// papers, which asks the user on the way), from its beginning to the end of
// the object. Work that ends within half a second shows nothing. Longer
// work shows a progress window with 中止 over parent: the window keeps
// painting between two steps, and the progress window takes the user's
// input alone (it blocks every other window, as nothing else may start
// while the work goes on), so the work can be stopped between two steps.
// It is work under way (WorkUnderWay): a close, the session's end or a
// paper handed over that comes meanwhile waits for it, a close or the
// session's end stopping it at its next step.
class WorkProgress
{
public:
    // When the window shows and how often it takes the events.
    struct Pace
    {
        int showAfterMs = 500;
        int eventsEveryMs = 50;
    };

    WorkProgress(QWidget *parent, QString title, QString text);
    ~WorkProgress();
    WorkProgress(const WorkProgress &) = delete;
    WorkProgress &operator=(const WorkProgress &) = delete;

    // done of total steps; false once the user, a close or the session's
    // end stopped the work.
    bool Step(qsizetype done, qsizetype total);
    // The window, once shown (for the tests).
    ProgressWindow *Window() const { return m_window; }
    // For a test that lets the events through at every step; the pace
    // before.
    static Pace SetPace(Pace pace);

private:
    void Show();

    QPointer<QWidget> m_parent;
    QString m_title;
    QString m_text;
    QElapsedTimer m_started;
    QElapsedTimer m_sinceEvents;
    QPointer<ProgressWindow> m_window;
    const WorkUnderWay m_work;
};
