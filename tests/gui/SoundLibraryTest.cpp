#include "platform/gui/SoundLibrary.h"
#include "tests/support/TestChild.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <cstdlib>

#include <gtest/gtest.h>

TEST(SoundLibraryTest, EveryEffectIsAWaveFile)
{
    ASSERT_EQ(SoundLibrary::names().size(), 11);
    for (const QString &name : SoundLibrary::names()) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray wave = SoundLibrary::makeWave(name);
        ASSERT_GT(wave.size(), 44 + 1000);
        EXPECT_TRUE(wave.startsWith("RIFF"));
        EXPECT_EQ(wave.mid(8, 8), "WAVEfmt ");
        EXPECT_EQ(qFromLittleEndian<quint32>(wave.constData() + 4), quint32(wave.size() - 8));
        EXPECT_EQ(qFromLittleEndian<quint32>(wave.constData() + 40), quint32(wave.size() - 44));
    }
}

TEST(SoundLibraryTest, OnlyKnownNamesPlay)
{
    EXPECT_TRUE(SoundLibrary::makeWave("NOSUCH").isEmpty());
    EXPECT_FALSE(SoundLibrary::instance().PlayResource("NOSUCH"));
    // Without an audio device the effect is not heard, which is no error.
    EXPECT_TRUE(SoundLibrary::instance().PlayResource("PON"));
}

// A process that plays an effect and ends at once (a notice closed by a
// lost display, say) must end: one stuck in its exit keeps the output pipes
// of whoever started it open for ever.
VOPA_TEST_CHILD(playAndEnd)
{
    SoundLibrary::instance().PlayResource(args.value(0));
    // As Qt ends a process whose display went away: exit() with the
    // application object still alive.
    std::exit(0);
}

TEST(SoundLibraryTest, AProcessEndsRightAfterPlaying)
{
    for (int i = 0; i < 12; ++i) {
        const QString name = SoundLibrary::names().at(i % SoundLibrary::names().size());
        SCOPED_TRACE(name.toStdString());
        const TestChild::Result result = TestChild::run("playAndEnd", {name}, 10000);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, 0);
    }
}

namespace {

// Whether Qt Multimedia is mapped into this process.
bool multimediaMapped()
{
    return TestFiles::isMapped("libQt6Multimedia");
}

} // namespace

// The sound module and Qt Multimedia with it come with the first effect
// played, not with the program.
VOPA_TEST_CHILD(firstSoundLoadsTheModule)
{
    SoundLibrary &sounds = SoundLibrary::instance();
    if (multimediaMapped())
        return TestChild::fail("Qt Multimedia is mapped before any sound");
    if (sounds.PlayResource(QStringLiteral("NOSUCH")) || sounds.IsModuleLoaded() || multimediaMapped())
        return TestChild::fail("an unknown effect loaded the module");
    if (!sounds.PlayResource(QStringLiteral("PON")))
        return TestChild::fail("the effect did not play");
    if (!sounds.IsModuleLoaded() || !multimediaMapped())
        return TestChild::fail("the first effect did not load Qt Multimedia");
    return 0;
}

TEST(SoundLibraryTest, QtMultimediaComesWithTheFirstSound)
{
    TestChild::expectPasses("firstSoundLoadsTheModule", 10000);
}

// Without its module an effect is not heard, as without an audio device:
// no error for the caller, and the program goes on.
VOPA_TEST_CHILD(playWithoutTheModule)
{
    QTemporaryDir dir;
    SoundLibrary &sounds = SoundLibrary::instance();
    for (const QString &module : TestFiles::brokenModules(dir, QStringLiteral("vopasound.so"))) {
        sounds.UseModulePath(module);
        for (const QString &name : SoundLibrary::names()) {
            if (!sounds.PlayResource(name))
                return TestChild::fail(module + QStringLiteral(": ") + name + QStringLiteral(" was refused"));
        }
        if (sounds.IsModuleLoaded() || multimediaMapped())
            return TestChild::fail(module + QStringLiteral(" counted as the module"));
    }
    // A failed stand-in does not keep the real module away.
    sounds.UseModulePath({});
    if (!sounds.PlayResource(QStringLiteral("KIN")) || !sounds.IsModuleLoaded())
        return TestChild::fail("the real module did not come after the stand-ins");
    return 0;
}

TEST(SoundLibraryTest, WithoutTheModuleEffectsAreQuietlyNotHeard)
{
    TestChild::expectPasses("playWithoutTheModule", 10000);
}
