#pragma once

#include "store/codec/StrayBytes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

// ISO-2022-JP as the Windows programs wrote and read it (with the NEC and
// IBM characters and half-width kana), carried over EUC-JP: the escape
// sequences choose the character set, the characters themselves are the EUC
// bytes with their top bits cleared.
class Iso2022Jp
{
public:
    enum class Set { Ascii, Kana, Jis0208, Jis0212 };

    // Reads escaped text. Stray bytes: an escape that is none of the known
    // ones (its ESC; the bytes after it read in the set that was chosen),
    // a printable byte outside the pairs of a two-byte set or the kana of
    // the kana set, a pair that is no character (both bytes), and a high
    // byte other than half-width kana and the C1 controls the writing
    // leaves single; an escape or a pair cut off by the end is a cut. A
    // stray chooses no set. nullopt only for Fail on a stray.
    static std::optional<QString> read(QByteArrayView jis, StrayRead strays, StrayTally *tally = nullptr);

    // Writes EUC-JP bytes as escaped text that ends in ASCII. C1 controls
    // stay single bytes, as in EUC-JP; a stray byte is written as it is,
    // in the set that stands, as the reading took it. After a stray ESC the
    // next character chooses its set anew, so that no escape is made of
    // them; nothing follows strays at the end, which are the last bytes as
    // they were (an escape cut off by the end).
    class Writer
    {
    public:
        // The EUC-JP bytes of whole characters.
        void Text(QByteArrayView euc);
        void Stray(std::uint8_t byte);
        QByteArray Finish();

    private:
        void Designate(Set wanted);

        QByteArray m_out;
        std::optional<Set> m_set = Set::Ascii; // none: chosen anew
        bool m_endsInStray = false;
    };
};
