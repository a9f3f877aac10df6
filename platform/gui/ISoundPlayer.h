#pragma once

#include <QByteArray>
#include <QtPlugin>

// What the sound module hands the sound library once it is loaded: a player
// of effect sounds. The module's plugin object implements it.
class ISoundPlayer
{
public:
    virtual ~ISoundPlayer() = default;

    // Starts playing 16-bit mono PCM samples (a WAV file's data) and returns
    // at once; without an audio device nothing is heard.
    virtual void Play(const QByteArray &samples, int sampleRate) = 0;
};

#define VOPA_SOUND_PLAYER_IID "jp.qel.vopa.ISoundPlayer/1"
Q_DECLARE_INTERFACE(ISoundPlayer, VOPA_SOUND_PLAYER_IID)
