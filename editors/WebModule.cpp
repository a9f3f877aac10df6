#include "editors/WebModule.h"

#include "editors/IWebEngine.h"
#include "editors/MissingWebBrowser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPluginLoader>

#include <cstdio>

namespace {

struct ModuleState
{
    IWebEngine *engine = nullptr;
    QString standInPath;
    // The path of the last failed load and why, so that a missing module
    // is looked for once, not with every page.
    QString failedPath;
    QString error;
    bool offline = false;
};

ModuleState &state()
{
    static ModuleState s;
    return s;
}

// The module lies in lib/vopa beside the folder of the running program
// (build/bin and build/tests alike in the build tree, bin/ after install).
QString defaultPath()
{
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return QDir(QFileInfo(exe).absolutePath()).absoluteFilePath(QStringLiteral("../lib/vopa/vopaweb.so"));
}

// While the engine starts, Qt's warning that the GL attribute belongs
// before the application object stays out of the log: it comes late on
// purpose, and the engine's own start-up routine sets it once more.
QtMessageHandler g_previousHandler = nullptr;

void dropLateAttributeWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.contains(QLatin1String("AA_ShareOpenGLContexts must be set before")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

IWebEngine *load(const QString &path, QString &error)
{
    if (!QFileInfo::exists(path)) {
        error = QStringLiteral("%1 is missing").arg(QDir::cleanPath(path));
        return nullptr;
    }
    // The engine asks for GL contexts shared with the application's. Asked
    // before the application object, the share context would be made at
    // once, for every start; here it is made with the engine (WebPlugin).
    g_previousHandler = qInstallMessageHandler(dropLateAttributeWarning);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QPluginLoader loader(path);
    QObject *plugin = loader.instance();
    qInstallMessageHandler(g_previousHandler);
    if (!plugin) {
        error = loader.errorString();
        return nullptr;
    }
    auto *engine = qobject_cast<IWebEngine *>(plugin);
    if (!engine)
        error = QStringLiteral("%1 is not the web module").arg(path);
    return engine;
}

} // namespace

QString WebModule::ModulePath()
{
    return state().standInPath.isEmpty() ? defaultPath() : state().standInPath;
}

void WebModule::UseModulePath(const QString &path)
{
    state().standInPath = path;
}

IWebEngine *WebModule::Engine()
{
    ModuleState &s = state();
    if (s.engine)
        return s.engine;
    const QString path = ModulePath();
    if (path == s.failedPath)
        return nullptr;
    s.engine = load(path, s.error);
    if (!s.engine) {
        s.failedPath = path;
        qWarning("The web module could not be loaded: %s", qPrintable(s.error));
        return nullptr;
    }
    s.error.clear();
    s.engine->SetOffline(s.offline);
    return s.engine;
}

QString WebModule::LoadError()
{
    return state().error;
}

bool WebModule::IsLoaded()
{
    return state().engine != nullptr;
}

IWebBrowser *WebModule::CreateBrowser(IBrowserView *view, IBrowserCodes *codes, int id, QWidget *parent)
{
    if (IWebEngine *engine = Engine())
        return engine->CreateBrowser(view, codes, id, parent);
    return new MissingWebBrowser(LoadError(), id, parent);
}

void WebModule::SetOffline(BOOL offline)
{
    state().offline = offline;
    if (IsLoaded())
        state().engine->SetOffline(offline);
}

BOOL WebModule::IsOffline()
{
    return IsLoaded() ? state().engine->IsOffline() : state().offline;
}

bool WebModule::Wait(const std::function<void(const std::function<void()> &done)> &start, int timeoutMs)
{
    return IsLoaded() && state().engine->Wait(start, timeoutMs);
}
