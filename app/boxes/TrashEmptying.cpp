#include "app/boxes/TrashEmptying.h"

#include "app/boxes/BoxSwitch.h"
#include "app/hosts/FrameHost.h"
#include "common/Messages.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/KeyedLabel.h"
#include "platform/VopaSet.h"
#include "platform/gui/ProgressWindow.h"
#include "platform/gui/Prompt.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CRecentSet.h"
#include "store/CTopic.h"
#include "store/StoreHost.h"
#include "store/TrashEmptyingThread.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QTimer>

#include <cerrno>

namespace {

// How long a frame that goes waits for the worker to stop: it stops
// between two papers, so only a question or a slow disk holds it longer.
constexpr int kStopWaitMs = 5000;
// The progress window shows the count this often.
constexpr int kShownEveryMs = 50;
// Why papers stayed is told for this many of them.
constexpr int kWhyLines = 5;

} // namespace

TrashEmptying::TrashEmptying(const FrameContext &frame)
    : m_frame(frame)
{
}

TrashEmptying::~TrashEmptying()
{
    if (!m_thread)
        return;
    m_work.reset();
    m_answering->store(false);
    // The window goes with its count's timer, which reads this part.
    delete m_window;
    m_thread->disconnect();
    if (m_thread->StopAndWait(kStopWaitMs)) {
        ForgetLabels();
        return;
    }
    // Still waiting on the disk: it deletes itself when it ends.
    TrashEmptyingThread *running = m_thread.release();
    QObject::connect(running, &QThread::finished, running, &QObject::deleteLater);
}

void TrashEmptying::Start(int trashBox, const QString &folder, const QStringList &papers)
{
    Begin(trashBox, std::make_unique<TrashEmptyingThread>(folder, papers, Confirm()));
    m_listPartial = false;
    m_total = int(papers.size());
    m_window->SetProgress(0, m_total);
}

void TrashEmptying::StartReading(int trashBox, const CFileSet::ScanTerms &terms)
{
    Begin(trashBox, std::make_unique<TrashEmptyingThread>(terms, Confirm()));
    m_listPartial = true;
    m_total = -1;
    m_names = -1;
    ShowProgress();
}

FileOps::Confirm TrashEmptying::Confirm()
{
    m_answering = std::make_shared<std::atomic<bool>>(true);
    StoreHost *host = m_frame.files.GetStoreHost();
    // The questions of the shell (a paper the desktop's trash cannot take)
    // are asked on the window's thread while the worker waits.
    return [host, answering = m_answering](const FileOps::Confirmation &question) {
        FileOps::Answer answer = FileOps::Answer::No;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&] {
                if (answering->load() && host)
                    answer = host->ConfirmFileOperation(question);
            },
            Qt::BlockingQueuedConnection);
        return answer;
    };
}

void TrashEmptying::Begin(int trashBox, std::unique_ptr<TrashEmptyingThread> thread)
{
    m_boxId = m_frame.boxes.GetTopic(trashBox)->GetID();
    m_thread = std::move(thread);
    m_window = new ProgressWindow(m_frame.host.Window(), LoadString(IDS_EMPTYING_TRASH_TITLE),
                                  LoadString(IDS_EMPTYING_TRASH));
    QObject::connect(m_window, &ProgressWindow::stopAsked, m_thread.get(), &TrashEmptyingThread::RequestStop,
                     Qt::DirectConnection);
    m_gone = 0;
    QObject::connect(
        m_thread.get(), &TrashEmptyingThread::progressed, m_thread.get(),
        [this](int gone, int total) {
            m_gone = gone;
            m_total = total;
        },
        Qt::DirectConnection);
    QObject::connect(
        m_thread.get(), &TrashEmptyingThread::reading, m_thread.get(),
        [this](int read, int names) {
            m_read = read;
            m_names = names;
        },
        Qt::DirectConnection);
    auto *shown = new QTimer(m_window);
    QObject::connect(shown, &QTimer::timeout, m_window, [this] { ShowProgress(); });
    shown->start(kShownEveryMs);
    QObject::connect(m_thread.get(), &QThread::finished, m_thread.get(), [this] { Finished(); });
    m_work.emplace([this] {
        // As 中止 stops it, which the window says.
        if (m_window)
            m_window->reject();
        else if (m_thread)
            m_thread->RequestStop();
    });
    // The folder watch takes what goes as the program's own change, read
    // once when it is over.
    m_frame.parts.boxes->SetSavingFlag(true);
    m_thread->start();
    m_window->show();
}

void TrashEmptying::ShowProgress()
{
    if (!m_window)
        return;
    const int total = m_total;
    if (total >= 0) {
        m_window->SetProgress(m_gone, total);
        return;
    }
    // The box's papers are read first, as the list reads them.
    const int names = m_names;
    const QLocale numbers(QLocale::Japanese, QLocale::Japan);
    m_window->SetPreparing(names < 0 ? LoadString(IDS_READING_PAPERS)
                                     : LoadString(IDS_READING_PAPERS_OF).arg(numbers.toString(int(m_read)),
                                                                            numbers.toString(names)),
                           m_read, names);
}

void TrashEmptying::Finished()
{
    m_thread->wait();
    ForgetLabels();
    ForgetRecent();
    m_frame.parts.boxes->SetSavingFlag(false);
    if (m_window)
        m_window->Finish();
    const bool anyGone = !m_thread->GonePapers().isEmpty();
    const QString said = WhatStayed();
    // Told by the worker's own signal: it goes once that is over.
    m_thread.release()->deleteLater();
    m_work.reset();
    // The list is read again where papers went, and where it held only
    // the rows read before the emptying began.
    if (anyGone || m_listPartial) {
        m_frame.parts.boxes->m_watch.bOwnListChange = 1;
        m_frame.host.PostFrameMessage(WM_VOPA_FOLDERCHANGED);
    }
    if (!said.isEmpty())
        Prompt::Message(m_frame.host.Window(), Prompt::WarningIcon, said, LoadString(IDS_EMPTYING_TRASH_TITLE),
                        m_stayedWhy);
}

QString TrashEmptying::WhatStayed()
{
    m_stayedWhy.clear();
    if (m_thread->Unread())
        return LoadString(IDS_TRASH_FOLDER_UNREAD).arg(m_thread->Folder());
    // Papers the user held back (a stop, a no to deleting one for good)
    // and those gone meanwhile are none of them.
    QStringList why;
    int stayed = 0;
    for (const FileOps::Result &result : m_thread->PaperResults()) {
        const bool refused = result.status == FileOps::Status::Failed || result.status == FileOps::Status::Refused;
        if (!refused || result.errorNumber == ENOENT)
            continue;
        if (++stayed <= kWhyLines)
            why.append(result.error);
    }
    if (stayed == 0)
        return {};
    if (stayed > kWhyLines)
        why.append(QStringLiteral("…"));
    m_stayedWhy = why.join(QLatin1Char('\n'));
    return LoadString(IDS_TRASH_PAPERS_STAYED).arg(QLocale(QLocale::Japanese, QLocale::Japan).toString(stayed));
}

void TrashEmptying::ForgetLabels() const
{
    const VopaSet::Batch batch;
    for (const QString &key : m_thread->GoneLabelKeys())
        KeyedLabel::Forget(key);
}

void TrashEmptying::ForgetRecent() const
{
    if (!m_thread->Stopped() && !m_thread->Unread() && FileOps::allDone(m_thread->Results())) {
        m_frame.recent.RemoveRecentOfBox(m_boxId);
        return;
    }
    QSet<QString> gone;
    for (const QString &paper : m_thread->GonePapers())
        gone.insert(QFileInfo(paper).fileName());
    m_frame.recent.LoadRecent();
    QStringList names;
    for (int i = 0; i < CRecentSet::kEntries; ++i) {
        if (m_frame.recent.RecentBoxID(i) == m_boxId && gone.contains(m_frame.recent.RecentName(i)))
            names.append(m_frame.recent.RecentName(i));
    }
    for (const QString &name : names)
        m_frame.recent.RemoveRecent(name, m_boxId);
}
