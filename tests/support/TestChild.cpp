#include "tests/support/TestChild.h"

#include "tests/support/TestUser.h"

#include <QCoreApplication>
#include <QHash>
#include <QProcess>

#include <cstdio>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

namespace {

const char kSwitch[] = "--vopa-test-child=";

QHash<QString, TestChild::Function> &registry()
{
    static QHash<QString, TestChild::Function> functions;
    return functions;
}

} // namespace

namespace TestChild {

Registrar::Registrar(const char *name, Function function)
{
    registry().insert(QString::fromLatin1(name), function);
}

QProcess *start(const QString &name, const QStringList &args, const QProcessEnvironment &environment)
{
    auto *process = new QProcess;
    process->setProcessChannelMode(QProcess::MergedChannels);
    if (!environment.isEmpty())
        process->setProcessEnvironment(environment);
    TestUser::startAs(*process, environment);
    process->start(QCoreApplication::applicationFilePath(), QStringList{QLatin1String(kSwitch) + name} + args);
    return process;
}

Result run(const QString &name, const QStringList &args, int timeoutMs)
{
    std::unique_ptr<QProcess> process(start(name, args));
    Result result;
    result.finished = process->waitForFinished(timeoutMs);
    if (!result.finished)
        process->kill();
    result.exitCode = process->exitCode();
    result.output = process->readAll();
    return result;
}

void expectPasses(const QString &name, int timeoutMs)
{
    const Result result = run(name, {}, timeoutMs);
    ASSERT_TRUE(result.finished) << name.toStdString();
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
}

int fail(const QString &why)
{
    std::puts(qPrintable(why));
    return 1;
}

bool dispatch(int argc, char **argv, int &exitCode)
{
    if (argc < 2 || std::strncmp(argv[1], kSwitch, sizeof kSwitch - 1) != 0)
        return false;
    const QString name = QString::fromLocal8Bit(argv[1] + sizeof kSwitch - 1);
    QStringList args;
    for (int i = 2; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const Function function = registry().value(name);
    exitCode = function ? function(args) : 127;
    return true;
}

} // namespace TestChild
