#include "panes/FolderLevelThread.h"

FolderLevelThread::FolderLevelThread(quint64 serial, const QString &folder, QObject *parent)
    : QThread(parent)
    , m_serial(serial)
    , m_folder(folder)
{
}

FolderLevelThread::~FolderLevelThread()
{
    Stop();
}

bool FolderLevelThread::Stop(int ms)
{
    m_stop = true;
    return wait(QDeadlineTimer(ms));
}

void FolderLevelThread::run()
{
    QList<FolderLevel::Entry> entries;
    const FolderLevel::Outcome outcome = FolderLevel::Read(m_folder, entries, 0, &m_stop);
    if (outcome == FolderLevel::Outcome::Stopped)
        return;
    emit levelRead(m_serial, m_folder, entries, outcome == FolderLevel::Outcome::Complete);
    FolderLevel::Probe(m_folder, entries, 0, &m_stop);
    if (!m_stop)
        emit levelProbed(m_serial, m_folder, entries);
}
