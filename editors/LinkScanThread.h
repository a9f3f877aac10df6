#pragma once

#include "editors/TextRope.h"
#include "store/HeadingMatcher.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>

// Finds the headings of the box's other papers in a paper's text, away
// from the user-interface thread. It works on its own copies (the
// headings and the text as it was when it was made, which it puts
// together itself) and touches nothing else: it hands its ranges over by the queued signal linksFound, and the
// editor alone puts them in place. Cancel stops it within a few thousand
// characters; a cancelled scan reports nothing.
class LinkScanThread : public QThread
{
    Q_OBJECT

public:
    LinkScanThread(QStringList headings, TextRope text, int serial, QObject *parent = nullptr);
    ~LinkScanThread() override;

    int Serial() const { return m_serial; }
    void Cancel() { m_cancel.store(true); }
    bool IsCancelled() const { return m_cancel.load(); }

    // The merged ranges of every heading in text (empty headings skipped);
    // none when cancel was set meanwhile.
    static std::optional<QList<LINKRANGE>> Scan(const QStringList &headings, QStringView text,
                                                const std::atomic<bool> *cancel = nullptr);

signals:
    void linksFound(int serial, const QList<LINKRANGE> &ranges);

protected:
    void run() override;

private:
    // Let go of on the worker once scanned, so that the user-interface
    // thread never frees them.
    QStringList m_headings;
    TextRope m_text;
    const int m_serial;
    std::atomic<bool> m_cancel{false};
};
