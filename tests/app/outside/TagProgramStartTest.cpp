// The tag program comes with the main window, but after its first paint.

#include "app/frame/CMainFrame.h"
#include "platform/ProgramFolder.h"
#include "platform/gui/AfterFirstPaint.h"
#include "tests/app/StandInPrograms.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

TEST(TagProgramStart, TheTagProgramStartsAfterTheMainWindowsFirstPaint)
{
    QTemporaryDir programs;
    UseProgramFolder(programs.path());
    const QString tags = makeRecorder(programs.filePath(QStringLiteral("VopaTag")));
    {
        CMainFrame frame;
        // Well before the fall-back for a window that never paints.
        QTest::qWait(AfterFirstPaint::kFallbackMs / 3);
        EXPECT_FALSE(QFile::exists(tags + QStringLiteral(".args")));
        frame.show();
        EXPECT_EQ(recordedArguments(tags), QStringList());
    }
    UseProgramFolder({});
}
