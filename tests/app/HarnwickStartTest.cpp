// The path-conversion program runs, and is waited for, before anything of
// the start reads what it converts; the start may begin it before Qt is set up.

#include "app/CIVApp.h"
#include "platform/ProgramFolder.h"
#include "tests/app/StandInPrograms.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A stand-in converter running the script; its path.
QString makeConverter(const QTemporaryDir &programs, const QByteArray &script)
{
    const QString path = programs.filePath(QStringLiteral("Harnwick"));
    TestFiles::writeFile(path, "#!/bin/sh\n" + script);
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    return path;
}

} // namespace

TEST(HarnwickStart, TheConverterIsWaitedForWhetherBegunEarlyOrNot)
{
    for (const bool early : {true, false}) {
        SCOPED_TRACE(early ? "begun early" : "begun by the wait");
        QTemporaryDir programs;
        UseProgramFolder(programs.path());
        // It takes a moment, then leaves a mark.
        const QString done = makeConverter(programs, "sleep 0.3\ntouch \"$0.done\"\n") + QStringLiteral(".done");
        if (early)
            CIVApp::StartHarnwickEarly();
        CIVApp::RunHarnwick();
        EXPECT_TRUE(QFile::exists(done));
        UseProgramFolder({});
    }
}

TEST(HarnwickStart, AHungConverterHoldsTheStartOnlyUntilTheTimeOut)
{
    QTemporaryDir programs;
    UseProgramFolder(programs.path());
    makeConverter(programs, "exec sleep 30\n");
    CIVApp::StartHarnwickEarly();
    QElapsedTimer clock;
    clock.start();
    CIVApp::RunHarnwick(200);
    EXPECT_LT(clock.elapsed(), 5000);
    UseProgramFolder({});
}
