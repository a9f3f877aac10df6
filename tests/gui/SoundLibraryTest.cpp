#include "platform/gui/SoundLibrary.h"

#include <QtEndian>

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
