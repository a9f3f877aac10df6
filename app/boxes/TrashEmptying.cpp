#include "app/boxes/TrashEmptying.h"

#include "app/boxes/BoxSwitch.h"
#include "app/hosts/FrameHost.h"
#include "common/Messages.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/KeyedLabel.h"
#include "platform/VopaSet.h"
#include "platform/gui/ProgressWindow.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CRecentSet.h"
#include "store/CTopic.h"
#include "store/StoreHost.h"
#include "store/TrashEmptyingThread.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <QTimer>

namespace {

// How long a frame that goes waits for the worker to stop: it stops
// between two papers, so only a question or a slow disk holds it longer.
constexpr int kStopWaitMs = 5000;
// The progress window shows the count this often.
constexpr int kShownEveryMs = 50;

} // namespace

TrashEmptying::TrashEmptying(const FrameContext &frame)
    : m_frame(frame)
{
}

TrashEmptying::~TrashEmptying()
{
    if (!m_thread)
        return;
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
    m_boxId = m_frame.boxes.GetTopic(trashBox)->GetID();
    m_answering = std::make_shared<std::atomic<bool>>(true);
    StoreHost *host = m_frame.files.GetStoreHost();
    // The questions of the shell (a paper the desktop's trash cannot take)
    // are asked on the window's thread while the worker waits.
    auto confirm = [host, answering = m_answering](const FileOps::Confirmation &question) {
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
    m_thread = std::make_unique<TrashEmptyingThread>(folder, papers, confirm);
    m_window = new ProgressWindow(m_frame.host.Window(), LoadString(IDS_EMPTYING_TRASH_TITLE),
                                  LoadString(IDS_EMPTYING_TRASH));
    const int total = int(papers.size());
    m_window->SetProgress(0, total);
    QObject::connect(m_window, &ProgressWindow::stopAsked, m_thread.get(), &TrashEmptyingThread::RequestStop,
                     Qt::DirectConnection);
    m_gone = 0;
    QObject::connect(
        m_thread.get(), &TrashEmptyingThread::progressed, m_thread.get(), [this](int gone, int) { m_gone = gone; },
        Qt::DirectConnection);
    auto *shown = new QTimer(m_window);
    QObject::connect(shown, &QTimer::timeout, m_window, [this, total] { m_window->SetProgress(m_gone, total); });
    shown->start(kShownEveryMs);
    QObject::connect(m_thread.get(), &QThread::finished, m_thread.get(), [this] { Finished(); });
    // The folder watch takes what goes as the program's own change, read
    // once when it is over.
    m_frame.parts.boxes->SetSavingFlag(true);
    m_thread->start();
    m_window->show();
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
    // Told by the worker's own signal: it goes once that is over.
    m_thread.release()->deleteLater();
    if (!anyGone)
        return;
    m_frame.parts.boxes->m_watch.bOwnListChange = 1;
    m_frame.host.PostFrameMessage(WM_VOPA_FOLDERCHANGED);
}

void TrashEmptying::ForgetLabels() const
{
    const VopaSet::Batch batch;
    for (const QString &key : m_thread->GoneLabelKeys())
        KeyedLabel::Forget(key);
}

void TrashEmptying::ForgetRecent() const
{
    if (FileOps::allDone(m_thread->Results())) {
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
