/*
 * Synthesises short sound effects from a fixed table of tones and plays them through the player
 * that m_module loads. makeWave turns a named effect into a mono, 16-bit PCM WAV at kRate.
 * PlayResource strips that header, keeps the raw samples per name in m_samples, and passes them to
 * the player with the rate. The single process-wide instance holds both the cache and the module.
 */
#include "platform/gui/SoundLibrary.h"

#include "platform/gui/ISoundPlayer.h"

#include <QtEndian>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// The rate is used for synthesis, the header and the Play call alike; a 60 ms tone gives
// 22050*60/1000 = 1323 samples.
constexpr int kRate = 22050;
// The header makeWave writes is 12 bytes of RIFF/WAVE, 24 of fmt chunk and 8 of data tag and size;
// PlayResource cuts exactly this much to leave the samples.
constexpr int kWaveHeaderSize = 44;

// One part of an effect: a tone sliding from one pitch to another (0 Hz is
// noise), fading out over its length.
struct Tone
{
    // Pitches are in Hz; a from of 0 selects noise, and to is then never read.
    double from;
    double to;
    int ms;
    double volume;
};

// The table is built once on first use; an effect's tones play one after another.
const QHash<QString, std::vector<Tone>> &effects()
{
    static const QHash<QString, std::vector<Tone>> table{
        {QStringLiteral("MOVE"), {{660, 880, 60, 0.5}}},
        {QStringLiteral("KON"), {{440, 330, 70, 0.7}}},
        {QStringLiteral("PIROPIRO"), {{1320, 1320, 50, 0.4}, {1760, 1760, 50, 0.4}, {1320, 1320, 50, 0.4}, {1760, 1760, 60, 0.4}}},
        {QStringLiteral("BAN"), {{0, 0, 90, 0.8}, {110, 80, 60, 0.6}}},
        {QStringLiteral("KIN"), {{2637, 2637, 120, 0.4}}},
        {QStringLiteral("KASHA"), {{0, 0, 40, 0.5}, {0, 0, 30, 0.3}}},
        {QStringLiteral("PON"), {{880, 880, 90, 0.6}}},
        {QStringLiteral("SHU"), {{0, 0, 140, 0.4}}},
        {QStringLiteral("PIRO"), {{1320, 1760, 80, 0.4}}},
        {QStringLiteral("PAGE"), {{0, 0, 60, 0.3}, {520, 600, 30, 0.3}}},
        {QStringLiteral("PIKON"), {{988, 988, 70, 0.5}, {1319, 1319, 120, 0.5}}},
    };
    return table;
}

void appendLe16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void appendLe32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

} // namespace

SoundLibrary::SoundLibrary()
    : m_module(QStringLiteral("vopasound.so"), QStringLiteral("sound module"))
{
}

SoundLibrary::~SoundLibrary() = default;

SoundLibrary &SoundLibrary::instance()
{
    static SoundLibrary library;
    return library;
}

const QStringList &SoundLibrary::names()
{
    // The list is taken once from the table; its order follows QHash, not the order written.
    static const QStringList list = effects().keys();
    return list;
}

QByteArray SoundLibrary::makeWave(const QString &name)
{
    const auto it = effects().find(name);
    if (it == effects().end())
        return {};
    std::vector<qint16> samples;
    // A fixed seed makes each noise effect render the same samples every time.
    quint32 noise = 0x12345678u;
    double phase = 0;
    // phase carries across tones, so a change of pitch between tones continues the wave instead of
    // jumping.
    for (const Tone &tone : *it) {
        const int count = kRate * tone.ms / 1000;
        for (int i = 0; i < count; ++i) {
            const double t = double(i) / count;
            // The envelope falls linearly from volume to 0 over the tone and ramps up over its
            // first 40 samples (about 1.8 ms) to soften the start.
            const double envelope = tone.volume * (1.0 - t) * std::min(1.0, i / 40.0);
            double value;
            if (tone.from == 0) {
                noise = noise * 1664525u + 1013904223u;
                // The top 16 bits of the generator are shifted to a value in [-1, 1).
                value = double(int(noise >> 16) - 32768) / 32768.0;
            } else {
                phase += 2 * std::numbers::pi * (tone.from + (tone.to - tone.from) * t) / kRate;
                value = std::sin(phase);
            }
            samples.push_back(qint16(value * envelope * 32767));
        }
    }
    // Each sample takes two bytes; the RIFF size, 36 + dataSize, counts everything after its own
    // field.
    const quint32 dataSize = quint32(samples.size() * 2);
    QByteArray wave("RIFF");
    appendLe32(wave, 36 + dataSize);
    wave.append("WAVEfmt ");
    appendLe32(wave, 16);
    appendLe16(wave, 1); // PCM
    appendLe16(wave, 1); // mono
    appendLe32(wave, kRate);
    appendLe32(wave, kRate * 2);
    appendLe16(wave, 2);
    appendLe16(wave, 16);
    wave.append("data");
    appendLe32(wave, dataSize);
    for (qint16 s : samples)
        appendLe16(wave, quint16(s));
    return wave;
}

bool SoundLibrary::PlayResource(const QString &name)
{
    if (!effects().contains(name))
        return false;
    ISoundPlayer *player = m_module.Load<ISoundPlayer>();
    // With no player, a known name is still reported as handled.
    if (!player)
        return true;
    // Each effect is rendered once and then reused for later plays.
    QByteArray &samples = m_samples[name];
    if (samples.isEmpty())
        samples = makeWave(name).mid(kWaveHeaderSize);
    player->Play(samples, kRate);
    return true;
}
