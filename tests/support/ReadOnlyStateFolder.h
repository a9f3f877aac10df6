#pragma once

#include "tests/support/TestMount.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// The user's state folder ($XDG_STATE_HOME, which holds the claim journal)
// as a file system that takes no writes (a read-only mount, as a full or
// read-only home disk refuses them) while this lives. made() is false, with
// why(), where no read-only mount can be made (not root).
class ReadOnlyStateFolder
{
public:
    ReadOnlyStateFolder();
    ~ReadOnlyStateFolder();
    ReadOnlyStateFolder(const ReadOnlyStateFolder &) = delete;
    ReadOnlyStateFolder &operator=(const ReadOnlyStateFolder &) = delete;

    bool made() const { return m_view != nullptr; }
    const QString &why() const { return m_why; }

private:
    QByteArray m_old;
    QTemporaryDir m_state;
    QString m_why;
    std::unique_ptr<TestMount> m_view;
};
