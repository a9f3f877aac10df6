#pragma once

#include "app/papers/PaperWorkerThread.h"
#include "editors/CEditCore.h"

#include <QList>

// Prepares the source of an HTML paper shown in the browser for the hidden
// editor: its marker pairs are found here, and the frame puts text and
// pairs into the editor when WM_VOPA_LOADER1DONE arrives.
class TextLoadThread : public PaperWorkerThread
{
    Q_OBJECT

public:
    TextLoadThread(const QString &text, WPARAM serial, QObject *frame)
        : PaperWorkerThread(text, serial, frame, WM_VOPA_LOADER1DONE)
    {
    }

    const QList<MARKERPAIR> &MarkerPairs() const { return m_pairs; }

protected:
    void Work(const QString &text) override { m_pairs = CEditCore::BuildMarkerPairs(text); }

private:
    QList<MARKERPAIR> m_pairs;
};
