#include "tests/support/ReadOnlyStateFolder.h"

#include <QDir>
#include <QFile>

ReadOnlyStateFolder::ReadOnlyStateFolder()
    : m_old(qgetenv("XDG_STATE_HOME"))
{
    // The program's folders are there already, as in a home that was used.
    QDir().mkpath(m_state.filePath(QStringLiteral("Qel/Vopa/claims")));
    m_view = TestMount::readOnlyView(m_state.path(), &m_why);
    if (m_view)
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_view->path()));
}

ReadOnlyStateFolder::~ReadOnlyStateFolder()
{
    qputenv("XDG_STATE_HOME", m_old);
}
