// The path-conversion program runs, and is waited for, before anything of
// the start reads what it converts; the start may begin it before Qt is set up.

#include "app/frame/CIVApp.h"
#include "platform/ProgramFolder.h"
#include "tests/support/TestFiles.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(HarnwickStart, TheConverterIsWaitedForWhetherBegunEarlyOrNot)
{
    for (const bool early : {true, false}) {
        SCOPED_TRACE(early ? "begun early" : "begun by the wait");
        QTemporaryDir programs;
        UseProgramFolder(programs.path());
        // It takes a moment, then leaves a mark.
        const QString converter = programs.filePath(QStringLiteral("Harnwick"));
        TestFiles::writeScript(converter, "sleep 0.3\ntouch \"$0.done\"\n");
        const QString done = converter + QStringLiteral(".done");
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
    TestFiles::writeScript(programs.filePath(QStringLiteral("Harnwick")), "exec sleep 30\n");
    CIVApp::StartHarnwickEarly();
    QElapsedTimer clock;
    clock.start();
    CIVApp::RunHarnwick(200);
    EXPECT_LT(clock.elapsed(), 5000);
    UseProgramFolder({});
}
