#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QPluginLoader;

// A module of the program: a Qt plugin in lib/vopa beside the program folder,
// loaded with QPluginLoader the first time it is needed, so that the
// libraries it links cost nothing to a start that never uses them. A module
// that cannot be loaded is looked for once per path, not at every use.
class ProgramModule
{
public:
    // Makes the loader's plugin object; a module may need something set
    // around its load.
    using Instantiate = std::function<QObject *(QPluginLoader &loader)>;

    // fileName: the module's file in lib/vopa; what: its name in the log
    // and in the reason a load failed ("web module").
    ProgramModule(const QString &fileName, const QString &what);

    // The module's object as Interface, loading it on the first call;
    // nullptr when it cannot be loaded (Error says why).
    template<class Interface>
    Interface *Load(const Instantiate &instantiate = {})
    {
        return qobject_cast<Interface *>(LoadObject(qobject_interface_iid<Interface *>(), instantiate));
    }
    QString Error() const { return m_error; }
    // Whether the module is loaded (nothing is loaded by asking).
    bool IsLoaded() const { return m_object != nullptr; }
    // The module's file; a stand-in path for tests, empty for the real one.
    QString Path() const;
    void UsePath(const QString &path) { m_standInPath = path; }

private:
    QObject *LoadObject(const char *iid, const Instantiate &instantiate);
    QObject *Open(const QString &path, const char *iid, const Instantiate &instantiate);

    QString m_fileName;
    QString m_what;
    QString m_standInPath;
    QObject *m_object = nullptr;
    // The path of the last failed load and why.
    QString m_failedPath;
    QString m_error;
};
