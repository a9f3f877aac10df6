#pragma once

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

#include <QSoundEffect>
class QTemporaryDir;

// The sound library of the main program: the short effect sounds, named as
// the string table names them ("MOVE", "KON", ... "PIKON"). The sounds are
// made here as small WAV files on first use and played without waiting. A
// missing audio device is not an error: the sound is simply not heard.
class SoundLibrary
{
public:
    static SoundLibrary &instance();
    ~SoundLibrary();

    static const QStringList &names();
    // Plays the named effect; false when there is no effect of that name.
    bool PlayResource(const QString &name);
    // The effect as a 16-bit mono PCM WAV file; empty for an unknown name.
    static QByteArray makeWave(const QString &name);

private:
    SoundLibrary();

    std::unique_ptr<QTemporaryDir> m_dir;
    QHash<QString, QPointer<QSoundEffect>> m_effects;
};
