#pragma once

#include "panes/CListMenuItem.h"
#include "platform/FolderLevel.h"

#include <QMetaType>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// Reads the large levels of the box menu away from the user-interface
// thread, one at a time, on a thread that stays for the next one: first the
// sub-folders (handed back at once as the menu's items, built here), then
// whether each holds sub-folders of its own (reported when all are known).
// It works on its own copy of the path, reports only by queued signals that
// carry the read's serial, and a new read or Cancel ends the one in
// progress between entries. Stop ends the thread with a bounded wait.
class FolderLevelThread : public QThread
{
    Q_OBJECT

public:
    explicit FolderLevelThread(QObject *parent = nullptr);
    ~FolderLevelThread() override;

    // Reads folder's level as serial, in place of any read in progress,
    // with system folders or without them (FolderLevel).
    void Read(quint64 serial, const QString &folder, bool systemFolders);
    // Ends the read in progress, if any; nothing more is read.
    void Cancel();
    // Items the menu no longer shows, freed here once the read in progress
    // was handed back: a large level's tree costs time to free too.
    void Discard(std::vector<CListMenuItem> items);
    // Whether a read waits or runs.
    bool IsBusy() const;
    // Ends the thread and waits at most ms; true when it ended.
    bool Stop(int ms = 2000);

signals:
    void levelRead(quint64 serial, const QString &folder, const FolderLevelItems &items);
    // Whether each item of the level read as serial goes deeper (-1, 0, 1),
    // in the items' order.
    void levelProbed(quint64 serial, const QString &folder, const QList<int> &answers);

protected:
    void run() override;

private:
    struct Request
    {
        quint64 serial = 0;
        QString folder;
        bool systemFolders = false;
    };

    void ReadLevel(const Request &request);
    // Frees the items discarded so far; unlessAsked, not while a read waits.
    void FreeDiscarded(bool unlessAsked);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Request> m_request; // the next read
    bool m_reading = false;           // a read runs
    bool m_quit = false;
    std::vector<std::vector<CListMenuItem>> m_discarded;
    // The room of the largest level freed, kept for the next one read here:
    // fresh pages from the system for a large level's items cost more than
    // making the items.
    std::vector<CListMenuItem> m_room;
    std::atomic<bool> m_cancel{false}; // ends the read that runs
};

Q_DECLARE_METATYPE(FolderLevelItems)
