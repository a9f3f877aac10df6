#pragma once

#include "platform/gui/ISoundPlayer.h"

#include <QObject>

// The sound module's entry: the object QPluginLoader hands the sound
// library. It plays straight to an audio sink: Qt's effect class keeps a
// process-wide sample cache whose loader thread can dead-lock a process that
// exits while a sample loads (as Qt ends a program whose display went away),
// so it is not used.
class SoundPlugin : public QObject, public ISoundPlayer
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VOPA_SOUND_PLAYER_IID)
    Q_INTERFACES(ISoundPlayer)

public:
    void Play(const QByteArray &samples, int sampleRate) override;
};
