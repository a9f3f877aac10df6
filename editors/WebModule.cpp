#include "editors/WebModule.h"

#include "editors/IWebEngine.h"
#include "editors/MissingWebBrowser.h"
#include "platform/ProgramModule.h"

#include <QCoreApplication>
#include <QPluginLoader>
#include <QWidget>

#include <cstdio>

namespace {

struct ModuleState
{
    ProgramModule module{QStringLiteral("vopaweb.so"), QStringLiteral("web module")};
    IWebEngine *engine = nullptr;
    bool offline = false;
};

ModuleState &state()
{
    static ModuleState s;
    return s;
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

// The engine asks for GL contexts shared with the application's. Asked
// before the application object, the share context would be made at once,
// for every start; here it is made with the engine (WebPlugin).
QObject *instantiateWithSharedContexts(QPluginLoader &loader)
{
    g_previousHandler = qInstallMessageHandler(dropLateAttributeWarning);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QObject *plugin = loader.instance();
    qInstallMessageHandler(g_previousHandler);
    return plugin;
}

} // namespace

QString WebModule::ModulePath()
{
    return state().module.Path();
}

void WebModule::UseModulePath(const QString &path)
{
    state().module.UsePath(path);
}

IWebEngine *WebModule::Engine()
{
    ModuleState &s = state();
    if (s.engine)
        return s.engine;
    s.engine = s.module.Load<IWebEngine>(instantiateWithSharedContexts);
    if (s.engine)
        s.engine->SetOffline(s.offline);
    return s.engine;
}

QString WebModule::LoadError()
{
    return state().module.Error();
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
