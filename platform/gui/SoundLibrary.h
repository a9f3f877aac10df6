#pragma once

#include "platform/ProgramModule.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// The sound library of the main program: the short effect sounds, named as
// the string table names them ("MOVE", "KON", ... "PIKON"). The sounds are
// made here as small WAV files and played without waiting by the sound
// module (vopasound.so in lib/vopa beside the program folder, Qt
// Multimedia's audio sink): Qt Multimedia brings a dozen libraries to a
// program's load, and the first window needs no sound, so the module is
// loaded with the first effect played. A missing audio device or module is
// not an error: the sound is simply not heard.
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

    // Whether the sound module is loaded (nothing is loaded by asking).
    bool IsModuleLoaded() const { return m_module.IsLoaded(); }
    // The sound module's file; a stand-in path for tests, empty for the
    // real one.
    void UseModulePath(const QString &path) { m_module.UsePath(path); }

private:
    SoundLibrary();

    // The samples of each effect played so far, without the WAV header.
    QHash<QString, QByteArray> m_samples;
    ProgramModule m_module;
};
