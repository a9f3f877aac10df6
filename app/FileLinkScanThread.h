#pragma once

#include "common/Messages.h"

#include <QObject>
#include <QString>
#include <QThread>

// Counts the file links ("file://") of a paper's text for its attachment
// mark, on a copy of the text. It ends by posting WM_VOPA_LOADER2DONE with its
// serial; the frame then reads the count. It stops at requestInterruption()
// (and reports all the same).
class FileLinkScanThread : public QThread
{
    Q_OBJECT

public:
    FileLinkScanThread(QString text, WPARAM serial, QObject *frame);

    WPARAM Serial() const { return m_serial; }
    // Read by the frame once the thread has ended; -1 when it was stopped.
    int LinkCount() const { return m_count; }

protected:
    void run() override;

private:
    const QString m_text;
    const WPARAM m_serial;
    QObject *const m_frame;
    int m_count = -1;
};
