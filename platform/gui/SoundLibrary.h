#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// The sound library of the main program: the short effect sounds, named as
// the string table names them ("MOVE", "KON", ... "PIKON"). The sounds are
// made here as small WAV files and played without waiting, straight to an
// audio sink: Qt's effect class keeps a process-wide sample cache whose
// loader thread can dead-lock a process that exits while a sample loads (as
// Qt ends a program whose display went away), so it is not used. A missing
// audio device is not an error: the sound is simply not heard.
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

    // The samples of each effect played so far, without the WAV header.
    QHash<QString, QByteArray> m_samples;
};
