#include "platform/ProgramModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPluginLoader>

ProgramModule::ProgramModule(const QString &fileName, const QString &what)
    : m_fileName(fileName)
    , m_what(what)
{
}

// The modules lie in lib/vopa beside the folder of the running program
// (build/bin and build/tests alike in the build tree, bin/ after install).
// The real program's folder, not ProgramFolder(): tests point that at
// stand-in programs.
QString ProgramModule::Path() const
{
    if (!m_standInPath.isEmpty())
        return m_standInPath;
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return QDir(QFileInfo(exe).absolutePath()).absoluteFilePath(QStringLiteral("../lib/vopa/") + m_fileName);
}

QObject *ProgramModule::LoadObject(const char *iid, const Instantiate &instantiate)
{
    if (m_object)
        return m_object;
    const QString path = Path();
    if (path == m_failedPath)
        return nullptr;
    m_object = Open(path, iid, instantiate);
    if (!m_object) {
        m_failedPath = path;
        qWarning("The %s could not be loaded: %s", qPrintable(m_what), qPrintable(m_error));
        return nullptr;
    }
    m_error.clear();
    return m_object;
}

QObject *ProgramModule::Open(const QString &path, const char *iid, const Instantiate &instantiate)
{
    if (!QFileInfo::exists(path)) {
        m_error = QStringLiteral("%1 is missing").arg(QDir::cleanPath(path));
        return nullptr;
    }
    QPluginLoader loader(path);
    QObject *plugin = instantiate ? instantiate(loader) : loader.instance();
    if (!plugin) {
        m_error = loader.errorString();
        return nullptr;
    }
    if (!plugin->qt_metacast(iid)) {
        m_error = QStringLiteral("%1 is not the %2").arg(path, m_what);
        return nullptr;
    }
    return plugin;
}
