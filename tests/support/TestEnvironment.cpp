#include "tests/support/TestEnvironment.h"

#include <QByteArray>
#include <QDir>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString s_home;
bool s_owner = false;

struct HomeFolder
{
    const char *variable;
    const char *path; // in the home's folder
};

constexpr HomeFolder kHomeFolders[] = {
    {"HOME", "/home"},
    {"XDG_CONFIG_HOME", "/home/.config"},
    {"XDG_DATA_HOME", "/home/.local/share"},
    {"XDG_CACHE_HOME", "/home/.cache"},
    {"XDG_STATE_HOME", "/home/.local/state"},
    {"XDG_RUNTIME_DIR", "/runtime"},
};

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
    makeHome(pattern, [](const char *variable, const QByteArray &path) { ::setenv(variable, path.constData(), 1); });
    ::unsetenv("XDG_DOCUMENTS_DIR");
    // No printer of the machine: printing goes where the tests say.
    ::setenv("CUPS_SERVER", (pattern + "/no-cups").constData(), 1);
    // No session bus of the user's: the input method of the user's desktop
    // is not switched by a test's window (a test gives a bus of its own).
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + pattern + "/no-bus").constData(), 1);
}

void makeHome(const QByteArray &root, const std::function<void(const char *, const QByteArray &)> &set)
{
    for (const HomeFolder &folder : kHomeFolders) {
        const QByteArray path = root + folder.path;
        QDir().mkpath(QString::fromLocal8Bit(path));
        ::chmod(path.constData(), 0700);
        set(folder.variable, path);
    }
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
