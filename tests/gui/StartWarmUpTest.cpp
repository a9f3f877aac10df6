// The start's warm-up leaves Qt's image plugins loaded for the first window.

#include "platform/gui/FontConfigStart.h"
#include "platform/gui/StartWarmUp.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QLibraryInfo>

#include <gtest/gtest.h>

TEST(StartWarmUpTest, TheImagePluginsAreLoadedBeforeTheWindowReadsAnImage)
{
    const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/imageformats");
    const QStringList libraries = plugins.entryList({QStringLiteral("*.so")}, QDir::Files);
    if (libraries.isEmpty())
        GTEST_SKIP() << "no image plugins installed";
    for (const QString &library : libraries) {
        if (TestFiles::isMapped(library.toUtf8()))
            GTEST_SKIP() << "an earlier test of this process read an image";
    }
    {
        // As the program starts it: fontconfig's set-up first, on its own thread.
        FontConfigStart fontConfig;
        const StartWarmUp warmUp(&fontConfig);
    }
    for (const QString &library : libraries)
        EXPECT_TRUE(TestFiles::isMapped(library.toUtf8())) << library.toStdString();
}
