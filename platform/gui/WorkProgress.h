#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QDialog;
class QLabel;
class QProgressBar;
class QWidget;

// How far work that the window's own thread does is (a move of many
// papers), from its beginning to the end of the object. Work that ends
// within half a second shows nothing. Longer work shows a window with a bar
// and a 中止 button over parent: the window keeps painting and the work's
// window takes the user's input (it blocks the others), so the work can be
// stopped between two steps, and nothing else starts meanwhile.
class WorkProgress
{
public:
    // format: the text, with %1 for the steps done and %2 for all.
    WorkProgress(QWidget *parent, QString format);
    ~WorkProgress();
    WorkProgress(const WorkProgress &) = delete;
    WorkProgress &operator=(const WorkProgress &) = delete;

    // done of total steps; false once the user stopped the work.
    bool Step(qsizetype done, qsizetype total);
    // The window, once shown (for the tests).
    QDialog *Window() const { return m_window; }

private:
    void Show();

    QPointer<QWidget> m_parent;
    QString m_format;
    QElapsedTimer m_started;
    QElapsedTimer m_sinceEvents;
    QDialog *m_window = nullptr;
    QLabel *m_text = nullptr;
    QProgressBar *m_bar = nullptr;
    bool m_stopped = false;
};
