#pragma once

#include "app/papers/PaperWorkerThread.h"
#include "store/PaperText.h"

// Counts the file links ("file://") of a paper's text for its attachment
// mark; the frame reads the count when WM_VOPA_LOADER2DONE arrives.
class FileLinkScanThread : public PaperWorkerThread
{
    Q_OBJECT

public:
    FileLinkScanThread(const QString &text, WPARAM serial, QObject *frame)
        : PaperWorkerThread(text, serial, frame, WM_VOPA_LOADER2DONE)
    {
    }

    int LinkCount() const { return m_count; }

protected:
    void Work(const QString &text) override { m_count = PaperText::CountFileLinks(text); }

private:
    int m_count = 0;
};
