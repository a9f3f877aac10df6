#pragma once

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
class WorkProgress
{
public:
    WorkProgress(QWidget *parent, QString title, QString text);
    ~WorkProgress();
    WorkProgress(const WorkProgress &) = delete;
    WorkProgress &operator=(const WorkProgress &) = delete;

    // done of total steps; false once the user stopped the work.
    bool Step(qsizetype done, qsizetype total);
    // The window, once shown (for the tests).
    ProgressWindow *Window() const { return m_window; }

private:
    void Show();

    QPointer<QWidget> m_parent;
    QString m_title;
    QString m_text;
    QElapsedTimer m_started;
    QElapsedTimer m_sinceEvents;
    QPointer<ProgressWindow> m_window;
};
