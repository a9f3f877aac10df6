/*
 * Scan builds a HeadingMatcher, takes its longest hits over the text and merges them into ranges.
 * run flattens the rope into one string on the worker, lets go of its copies, scans, and emits
 * linksFound with its serial unless cancelled.
 */
#include "editors/LinkScanThread.h"

#include "platform/ThreadPriority.h"

LinkScanThread::LinkScanThread(QStringList headings, TextRope text, int serial, QObject *parent)
    : QThread(parent)
    , m_headings(std::move(headings))
    , m_text(std::move(text))
    , m_serial(serial)
{
}

LinkScanThread::~LinkScanThread()
{
    Cancel();
    wait();
}

std::optional<QList<LINKRANGE>> LinkScanThread::Scan(const QStringList &headings, QStringView text,
                                                     const std::atomic<bool> *cancel)
{
    // Empty text or no headings gives an empty list, not none, so an uncancelled run still reports
    // it.
    if (text.isEmpty() || headings.isEmpty())
        return QList<LINKRANGE>();
    const HeadingMatcher matcher(headings, cancel);
    if (cancel && cancel->load())
        return std::nullopt;
    std::optional<QList<HeadingMatcher::Hit>> hits = matcher.LongestHits(text, cancel);
    if (!hits)
        return std::nullopt;
    return HeadingMatcher::MergeHits(std::move(*hits));
}

void LinkScanThread::run()
{
    ThreadPriority::GiveWayToWindow();
    // When the scan is already cancelled or has no headings, the rope is never flattened.
    QString text = IsCancelled() || m_headings.isEmpty() ? QString() : m_text.toString();
    m_text = TextRope();
    const std::optional<QList<LINKRANGE>> ranges = Scan(m_headings, text, &m_cancel);
    m_headings = QStringList();
    text = QString();
    if (ranges && !IsCancelled())
        emit linksFound(m_serial, *ranges);
}
