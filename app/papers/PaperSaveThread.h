#pragma once

#include "common/Messages.h"
#include "editors/TextRope.h"
#include "store/PaperWrite.h"
#include "store/codec/CTextCodeConverter.h"

#include <QObject>
#include <QStringList>
#include <QThread>

// The pause's save of the open paper on a worker, so that the window's
// thread never waits while a large paper is put into its code and written.
// It works on its own copies: the editor's text as it was at the pause (a
// TextRope, which costs nothing to take), the write to make and a converter
// of its own. It writes the part of the text that the file holds, reads the
// file links of the whole text for the attachment strip, and ends by
// posting WM_VOPA_SAVEDONE with its serial; the frame then takes the write
// into its records. A write once begun is never stopped halfway: whatever
// leaves the paper waits for it instead.
class PaperSaveThread : public QThread
{
    Q_OBJECT

public:
    struct Job
    {
        TextRope text;
        // Where the file's part of the text begins; -1: the file holds none
        // of it (the text is its title line alone).
        int bodyStart = 0;
        // The paper's kind, which its marks follow, and where its links
        // are read as a page's.
        QString ext;
        bool html = false;
        PaperWrite write;
    };

    PaperSaveThread(Job job, WPARAM serial, QObject *frame);

    WPARAM Serial() const { return m_serial; }
    // Waits for the thread's end; a write held for a test goes on first.
    void Finish();
    // A stand-in for tests: while the gate is closed, each worker stops
    // once its text is in the paper's code, before it touches the file,
    // until the gate opens or the window waits for it (Finish).
    static void CloseGate();
    static void OpenGate();
    // How many workers stand at the closed gate.
    static int AtGate();
    // Read once the thread has ended.
    const PaperWrite &Write() const { return m_job.write; }
    const QStringList &FileLinks() const { return m_links; }

protected:
    void run() override;

private:
    void WaitAtGate();

    Job m_job;
    CTextCodeConverter m_converter;
    const WPARAM m_serial;
    QObject *const m_frame;
    QStringList m_links;
    // The window waits for this worker.
    bool m_waitedFor = false;
};
