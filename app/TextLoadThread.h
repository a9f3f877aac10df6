#pragma once

#include "common/Messages.h"
#include "editors/CEditCore.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QThread>

// Prepares the source of an HTML paper shown in the browser for the hidden
// editor: its marker pairs are found on a copy of the text, away from the
// user-interface thread. The thread touches no widget and no data of the
// frame; it ends by posting WM_VOPA_LOADER1DONE with its serial, and the
// frame then puts text and pairs into the editor. It stops at
// requestInterruption() (and reports all the same).
class TextLoadThread : public QThread
{
    Q_OBJECT

public:
    TextLoadThread(QString text, WPARAM serial, QObject *frame);

    WPARAM Serial() const { return m_serial; }
    // Read by the frame once the thread has ended.
    const QString &Text() const { return m_text; }
    const QList<MARKERPAIR> &MarkerPairs() const { return m_pairs; }
    bool Completed() const { return m_completed; }

protected:
    void run() override;

private:
    const QString m_text;
    const WPARAM m_serial;
    QObject *const m_frame;
    QList<MARKERPAIR> m_pairs;
    bool m_completed = false;
};
