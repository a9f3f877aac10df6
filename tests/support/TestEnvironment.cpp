#include "tests/support/TestEnvironment.h"

#include <QByteArray>
#include <QDir>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString s_home;
bool s_owner = false;

void setFolder(const char *variable, const QByteArray &path)
{
    QDir().mkpath(QString::fromLocal8Bit(path));
    ::chmod(path.constData(), 0700);
    ::setenv(variable, path.constData(), 1);
}

} // namespace

namespace TestEnvironment {

void isolate()
{
    if (const char *inherited = std::getenv("VOPA_TEST_HOME")) {
        s_home = QString::fromLocal8Bit(inherited);
        return;
    }
    const char *tmp = std::getenv("TMPDIR");
    QByteArray pattern = QByteArray(tmp && *tmp ? tmp : "/tmp") + "/vopa-test-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        std::abort();
    s_home = QString::fromLocal8Bit(pattern);
    s_owner = true;
    ::setenv("VOPA_TEST_HOME", pattern.constData(), 1);
    setFolder("HOME", pattern + "/home");
    setFolder("XDG_CONFIG_HOME", pattern + "/home/.config");
    setFolder("XDG_DATA_HOME", pattern + "/home/.local/share");
    setFolder("XDG_CACHE_HOME", pattern + "/home/.cache");
    setFolder("XDG_STATE_HOME", pattern + "/home/.local/state");
    setFolder("XDG_RUNTIME_DIR", pattern + "/runtime");
    ::unsetenv("XDG_DOCUMENTS_DIR");
    // No printer of the machine: printing goes where the tests say.
    ::setenv("CUPS_SERVER", (pattern + "/no-cups").constData(), 1);
    // No session bus of the user's: the input method of the user's desktop
    // is not switched by a test's window (a test gives a bus of its own).
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + pattern + "/no-bus").constData(), 1);
}

void cleanup()
{
    if (s_owner && !s_home.isEmpty())
        QDir(s_home).removeRecursively();
}

QString home()
{
    return s_home;
}

} // namespace TestEnvironment
