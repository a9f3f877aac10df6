#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;

// The print tool's busy window. While the pages are laid out, previewed or
// printed, the work tells it how far it is; after half a second the window
// shows what is being done with a bar, and the work lets the window and the
// tool's messages through as it goes (never the user's input). An order
// that arrives meanwhile waits for the work's end (idle()); a quit stops
// the work that may stop. Work that waits for something outside (the print
// system) shows a cancel button and lets the user's input through.
class PrintProgress : public QDialog
{
    Q_OBJECT

public:
    explicit PrintProgress(QWidget *parent);

    // A piece of work, from its start to the end of the object. Pieces may
    // lie inside one another; the window goes with the outermost.
    class Work
    {
    public:
        Work(PrintProgress &progress, const QString &text);
        ~Work();
        Work(const Work &) = delete;
        Work &operator=(const Work &) = delete;

    private:
        PrintProgress &m_progress;
        QString m_outerText;
    };

    bool IsBusy() const { return m_depth > 0; }
    // Tells how far the work is; false once a stop was asked for.
    bool Step(qint64 done, qint64 total);
    // Asks the work under way to stop where it may.
    void RequestStop() { m_stopRequested = true; }
    // The work waits for something outside: the window (after half a second)
    // offers to cancel, and all events go through; false once the user
    // cancelled.
    bool Wait();

signals:
    // The last piece of work has ended.
    void idle();

private:
    void Begin(const QString &text);
    void End(const QString &outerText);

    QLabel *m_text = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
    QElapsedTimer m_started;
    QElapsedTimer m_sinceEvents;
    int m_depth = 0;
    bool m_stopRequested = false;
    bool m_cancelled = false;
};
