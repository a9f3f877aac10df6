#pragma once

#include <QString>

#include <memory>

class QLockFile;

// A named mutex or single-instance guard: a lock file in the runtime folder
// of the display, so that it guards the programs of one display against
// one another (DisplayScope). It is held while the object lives and released when the process ends in
// any way.
class NamedMutex
{
public:
    explicit NamedMutex(const QString &name);
    ~NamedMutex();
    NamedMutex(const NamedMutex &) = delete;
    NamedMutex &operator=(const NamedMutex &) = delete;

    // Takes the guard when nobody holds it; false when another process does
    // (or the runtime folder is unusable).
    bool tryLock();
    bool isLocked() const { return m_locked; }
    // False when the runtime folder cannot be used, or the guard's file
    // could not be made in it (a full or read-only drive): no guard can be
    // taken. A guard another process holds is usable.
    bool isUsable() const { return m_lock != nullptr; }
    // Why it is not usable, for the user.
    QString whyUnusable() const;
    void unlock();

    // Whether some process holds the guard (without taking it).
    static bool isHeld(const QString &name);

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_locked = false;
};
