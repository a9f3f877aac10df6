#pragma once

#include <QProcessEnvironment>
#include <QStringList>

class QProcess;

// Tests that need a second process run a registered function of their own
// test program in a child process:
//
//   VOPA_TEST_CHILD(writer) { ... return 0; }
//   ...
//   const auto result = TestChild::run("writer", {"a", "b"});
//
// The child gets the same private home and a Q(Core)Application.
namespace TestChild {

using Function = int (*)(const QStringList &args);

struct Registrar
{
    Registrar(const char *name, Function function);
};

struct Result
{
    int exitCode = -1;
    bool finished = false;
    QByteArray output;
};

Result run(const QString &name, const QStringList &args = {}, int timeoutMs = 30000);
// Starts the child and returns at once; the caller owns the process. The
// child gets environment where one is given (a display of its own).
QProcess *start(const QString &name, const QStringList &args = {},
                const QProcessEnvironment &environment = QProcessEnvironment());

// Runs the child and expects it to end with 0; what it printed shows when it
// did not.
void expectPasses(const QString &name, int timeoutMs = 30000);
// For a child that checks things itself: prints why it failed and answers
// 1, its exit code.
int fail(const QString &why);

// Starts a server of the test's own (a program that stays in the
// foreground) with its arguments, its output going to the file log; it ends
// with the test program, however that ends. Its pid, or -1.
int startServer(const QString &program, const QStringList &arguments, const QString &log);
// A port of the loopback no one listens on now, or 0: for a server to be
// started on.
int freePort();
// Whether something takes connections on the loopback's port.
bool portAnswers(int port);

// Runs the child named on the command line, if there is one. Returns true
// and sets exitCode when this process is a child.
bool dispatch(int argc, char **argv, int &exitCode);

} // namespace TestChild

#define VOPA_TEST_CHILD(name)                                                                                    \
    static int name##_testChild(const QStringList &args);                                                      \
    static const TestChild::Registrar name##_testChildRegistrar(#name, name##_testChild);                       \
    static int name##_testChild([[maybe_unused]] const QStringList &args)
