#pragma once

#include "app/frame/FrameContext.h"
#include "platform/FileOps.h"
#include "platform/WorkUnderWay.h"
#include "store/CFileSet.h"

#include <QPointer>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

class ProgressWindow;
class TrashEmptyingThread;

// Emptying the trash box once the user said yes: its papers go to the
// desktop's trash on a worker (TrashEmptyingThread) while a progress
// window with 中止 stands over the frame, which stays painted. Once the
// worker has ended, what went is forgotten (the labels the settings keep
// by creation time, the recent entries) and the box is read again, so
// that after a stop the trash box lists the papers left, and its count
// says so. It is work under way (WorkUnderWay): a close, the session's end
// or a paper handed over meanwhile waits for it, a close or the session's
// end stopping it between two papers as 中止 does.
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
    // The same for a list that is not whole yet (the box is read behind
    // the window): the worker reads the box's folder under terms first,
    // the window showing how far, and sends all it lists.
    void StartReading(int trashBox, const CFileSet::ScanTerms &terms);

private:
    // The questions of the worker, asked on the window's thread.
    FileOps::Confirm Confirm();
    void Begin(int trashBox, std::unique_ptr<TrashEmptyingThread> thread);
    void ShowProgress();
    void Finished();
    // What is told once the worker has ended: papers that stayed though
    // the user held none back (with why, in m_stayedWhy), or a folder
    // that could not be read; empty for nothing.
    QString WhatStayed();
    // The labels the settings keep for the papers that went.
    void ForgetLabels() const;
    // The recent entries of the trash box whose papers went.
    void ForgetRecent() const;

    FrameContext m_frame;
    std::unique_ptr<TrashEmptyingThread> m_thread;
    // How many papers went, of how many (-1 while they are read), and of
    // the folder's names how many were read, of how many (-1 until
    // counted), as the worker counts them; the window reads them at its
    // own pace.
    std::atomic<int> m_gone{0};
    std::atomic<int> m_total{0};
    std::atomic<int> m_read{0};
    std::atomic<int> m_names{-1};
    QString m_stayedWhy;
    // The list held only the rows of a reading that the emptying ended.
    bool m_listPartial = false;
    QPointer<ProgressWindow> m_window;
    std::optional<WorkUnderWay> m_work;
    int m_boxId = -1;
    // Whether the window's thread still answers the worker's questions.
    std::shared_ptr<std::atomic<bool>> m_answering;
};
