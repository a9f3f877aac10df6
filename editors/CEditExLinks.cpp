// Links to the other papers of the box: the scan on a worker, its ranges
// put in place on this thread, and opening the paper a link names.

#include "editors/CEditEx.h"

#include "editors/CEditFrame.h"
#include "editors/LinkScanThread.h"
#include "platform/gui/Prompt.h"
#include "store/PathParts.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QMenu>

void CEditEx::RescanLinks()
{
    StopLinkScan();
    CEditFrame *frame = GetFrame();
    if (!frame || !frame->IsEditLink() || frame->IsNewPaper()) {
        ClearLinks();
        return;
    }
    // The worker gets copies: the headings of the box's entries (the open
    // paper's own left out by the frame) and the text as it is now.
    QStringList headings;
    for (const CEditFrame::LinkTarget &target : frame->GetLinkTargets())
        headings.append(target.heading);
    auto *scan = new LinkScanThread(std::move(headings), GetTextSnapshot(), ++m_linkSerial);
    connect(scan, &LinkScanThread::linksFound, this, &CEditEx::OnLinksFound, Qt::QueuedConnection);
    connect(scan, &QThread::finished, scan, &QObject::deleteLater);
    m_linkScan = scan;
    scan->start(QThread::LowPriority);
}

void CEditEx::StopLinkScan()
{
    // Never waited for here: typing goes on at once, the scan stops
    // within a few thousand characters and its report is not taken.
    ++m_linkSerial;
    if (m_linkScan) {
        m_linkScan->disconnect(this);
        m_linkScan->Cancel();
        m_linkScan = nullptr;
    }
}

void CEditEx::ClearLinks()
{
    StopLinkScan();
    if (GetLinkRanges().isEmpty())
        return;
    SetLinkRanges({});
    viewport()->update();
}

bool CEditEx::IsLinkScanRunning() const
{
    return m_linkScan && m_linkScan->isRunning();
}

bool CEditEx::WaitForLinkScan(int ms)
{
    const QPointer<LinkScanThread> scan = m_linkScan;
    if (!scan)
        return true;
    const bool ended = scan->wait(QDeadlineTimer(ms));
    // Its report is still queued: taken now, so the caller sees the ranges.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    return ended;
}

void CEditEx::OnLinksFound(int serial, const QList<LINKRANGE> &ranges)
{
    // A report of a scan of another text (an edit came since) is dropped.
    if (serial != m_linkSerial)
        return;
    m_linkScan = nullptr;
    SetLinkRanges(ranges);
    viewport()->update();
}

void CEditEx::OpenLinkedPaper(const QString &linkText)
{
    CEditFrame *frame = GetFrame();
    if (!frame)
        return;
    QList<CEditFrame::LinkTarget> found;
    for (const CEditFrame::LinkTarget &target : frame->GetLinkTargets()) {
        if (!target.heading.isEmpty() && linkText.contains(target.heading))
            found.append(target);
    }
    if (found.size() == 1) {
        frame->OpenLinkTarget(found.constFirst());
        return;
    }
    QMenu menu(this);
    for (int i = 0; i < found.size(); ++i)
        menu.addAction(PathParts::FileName(found.at(i).path))->setData(i + 1);
    menu.addSeparator();
    menu.addAction(QStringLiteral("キャンセル"))->setData(0);
    const QAction *chosen = Prompt::RunMenu(menu, QCursor::pos());
    const int k = chosen ? chosen->data().toInt() : 0;
    if (k >= 1 && k <= found.size())
        frame->OpenLinkTarget(found.at(k - 1));
}

void CEditEx::WaitForLinkScanEnd()
{
    if (!m_linkScan)
        return;
    m_linkScan->Cancel();
    m_linkScan->wait(QDeadlineTimer(kLinkScanStopMs));
}
