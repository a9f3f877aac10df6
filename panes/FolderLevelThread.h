#pragma once

#include "panes/FolderLevel.h"

#include <QMetaType>
#include <QThread>

#include <atomic>

// Reads one large level of the box menu away from the user-interface
// thread: first the sub-folders (reported at once), then whether each
// holds sub-folders of its own (reported when all are known). It works on
// its own copy of the path, reports only by queued signals, looks at its
// stop flag between entries and is stopped with a bounded wait.
class FolderLevelThread : public QThread
{
    Q_OBJECT

public:
    FolderLevelThread(quint64 serial, const QString &folder, QObject *parent = nullptr);
    ~FolderLevelThread() override;

    // Asks the thread to end and waits at most ms; true when it ended.
    bool Stop(int ms = 2000);
    quint64 Serial() const { return m_serial; }

signals:
    void levelRead(quint64 serial, const QString &folder, const QList<FolderLevel::Entry> &entries, bool complete);
    void levelProbed(quint64 serial, const QString &folder, const QList<FolderLevel::Entry> &entries);

protected:
    void run() override;

private:
    const quint64 m_serial;
    const QString m_folder;
    std::atomic<bool> m_stop{false};
};

Q_DECLARE_METATYPE(FolderLevel::Entry)
