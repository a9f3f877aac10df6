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
    if (!m_lock)
        return false;
    m_locked = m_lock->tryLock(0);
    // Not another holder: the file could not be made, and no try will make
    // it while the drive stays as it is.
    if (!m_locked && m_lock->error() != QLockFile::LockFailedError) {
        qWarning("No guard can be made: %s", qPrintable(whyUnusable()));
        m_lock.reset();
    }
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
    return !probe.tryLock() && probe.isUsable();
}

QString NamedMutex::whyUnusable() const
{
    // A display's folder that could not be made is told by the folder it
    // was to be made in.
    const QString display = RuntimeFolder::displayPath();
    return RuntimeFolder::whyUnusable(display.isEmpty() ? RuntimeFolder::path() : display);
}
