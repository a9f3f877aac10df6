#pragma once

#include "common/Messages.h"

#include <QObject>
#include <QString>
#include <QThread>

// A worker that finishes the opening of a paper on a copy of its text,
// away from the user-interface thread. It touches no widget and no data of
// the frame: it ends by posting its message to the frame with its serial,
// and the frame then reads what it found. It stops at requestInterruption()
// and reports all the same, so the frame always learns it is gone.
class PaperWorkerThread : public QThread
{
    Q_OBJECT

public:
    WPARAM Serial() const { return m_serial; }
    const QString &Text() const { return m_text; }
    // Whether the work ran to its end (read once the thread has ended).
    bool Completed() const { return m_completed; }

protected:
    PaperWorkerThread(QString text, WPARAM serial, QObject *frame, UINT doneMessage);

    void run() override;
    // The work on the text; it looks at isInterruptionRequested() where it can.
    virtual void Work(const QString &text) = 0;

private:
    const QString m_text;
    const WPARAM m_serial;
    QObject *const m_frame;
    const UINT m_doneMessage;
    bool m_completed = false;
};
