#include "platform/ipc/NamedMutex.h"

#include "platform/ipc/RuntimeFolder.h"

#include <QLockFile>

namespace {

QString lockPath(const QString &name)
{
    return RuntimeFolder::displayFilePath(name + QStringLiteral(".lock"));
}

} // namespace

NamedMutex::NamedMutex(const QString &name)
{
    const QString path = lockPath(name);
    if (path.isEmpty())
        return;
    m_lock = std::make_unique<QLockFile>(path);
    // Age never makes a guard stale; a holder that died does.
    m_lock->setStaleLockTime(0);
}

NamedMutex::~NamedMutex()
{
    unlock();
}

bool NamedMutex::tryLock()
{
    if (m_locked)
        return true;
    m_locked = m_lock && m_lock->tryLock(0);
    return m_locked;
}

void NamedMutex::unlock()
{
    if (m_locked)
        m_lock->unlock();
    m_locked = false;
}

bool NamedMutex::isHeld(const QString &name)
{
    NamedMutex probe(name);
    if (!probe.m_lock)
        return false;
    if (probe.tryLock())
        return false;
    return probe.m_lock->error() == QLockFile::LockFailedError;
}
