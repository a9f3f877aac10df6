#pragma once

#include "app/frame/FrameContext.h"

#include <QPointer>
#include <QStringList>

#include <atomic>
#include <memory>

class ProgressWindow;
class TrashEmptyingThread;

// Emptying the trash box once the user said yes: its papers go to the
// desktop's trash on a worker (TrashEmptyingThread) while a progress
// window with 中止 stands over the frame, which stays painted. Once the
// worker has ended, what went is forgotten (the labels the settings keep
// by creation time, the recent entries) and the box is read again, so
// that after a stop the trash box lists the papers left, and its count
// says so.
class TrashEmptying
{
public:
    explicit TrashEmptying(const FrameContext &frame);
    // A run still going is stopped between two papers and waited for
    // (within a bound); what went by then is forgotten.
    ~TrashEmptying();
    TrashEmptying(const TrashEmptying &) = delete;
    TrashEmptying &operator=(const TrashEmptying &) = delete;

    bool IsRunning() const { return m_thread != nullptr; }
    // Sends papers, the trash box trashBox's list in its folder, on their
    // way.
    void Start(int trashBox, const QString &folder, const QStringList &papers);

private:
    void Finished();
    // The labels the settings keep for the papers that went.
    void ForgetLabels() const;
    // The recent entries of the trash box whose papers went.
    void ForgetRecent() const;

    FrameContext m_frame;
    std::unique_ptr<TrashEmptyingThread> m_thread;
    // How many papers went, as the worker counts them; the window reads it
    // at its own pace.
    std::atomic<int> m_gone{0};
    QPointer<ProgressWindow> m_window;
    int m_boxId = -1;
    // Whether the window's thread still answers the worker's questions.
    std::shared_ptr<std::atomic<bool>> m_answering;
};
