#pragma once

#include "store/codec/StrayBytes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

class HeldForms;

// ISO-2022-JP as the Windows programs wrote and read it (with the NEC and
// IBM characters and half-width kana), carried over EUC-JP: the escape
// sequences choose the character set, the characters themselves are the EUC
// bytes with their top bits cleared.
class Iso2022Jp
{
public:
    enum class Set { Ascii, Kana, Jis0208, Jis0212 };

    // How a file wrote what ISO-2022-JP can write in more than one way; the
    // writing follows it. Where a file wrote one thing in two ways, the
    // writing's own way (the first of each here) stands.
    struct Style
    {
        enum class Kana {
            Escape,   // ESC ( I
            ShiftOut, // SO, and SI back to the set before
            EightBit, // the bytes A1 to DF, in any set
        };
        QByteArray jis0208 = QByteArrayLiteral("\x1b$B"); // or ESC $ @, ESC & @ ESC $ B, ESC $ ( B, ESC $ ( @
        QByteArray ascii = QByteArrayLiteral("\x1b(B");   // or ESC ( J
        Kana kana = Kana::Escape;
        bool endsInAscii = true; // a text that ends in another set is taken back to ASCII
        // A text that ends in strays is taken back to ASCII after them (a
        // character cut off just before the last escape); else nothing
        // follows them (an escape cut off by the end).
        bool asciiAfterStrays = false;

        bool operator==(const Style &) const = default;
    };

    // Reads escaped text. Stray bytes: an escape that is none of the known
    // ones (its ESC; the bytes after it read in the set that was chosen),
    // a printable byte outside the pairs of a two-byte set or the kana of
    // the kana set, a pair that is no character (both bytes), and a high
    // byte other than half-width kana and the C1 controls the writing
    // leaves single; an escape or a pair cut off by the end is a cut. A
    // stray chooses no set. held, when given, notes the EUC-JP sequence of
    // every character of two bytes or three and the file's style. nullopt
    // only for Fail on a stray.
    static std::optional<QString> read(QByteArrayView jis, StrayRead strays, StrayTally *tally = nullptr,
                                       HeldForms *held = nullptr);

    // How a writer writes stray bytes, each way tried where the one before
    // did not read back as the text.
    enum class Strays {
        AsTheyStand,    // each as it is, in the set that stands
        WhereTheyStray, // a printable one where ASCII stands (where it would
                        // be a character) in the set that makes it a stray:
                        // the kana set for 60 to 7E, JIS X 0208 for the rest
        Apart,          // each printable one in a set of its own, and after
                        // it and after a stray ESC the next character chooses
                        // its set anew, so that no stray joins what is beside
                        // it and no escape is made of them
    };

    // Writes EUC-JP bytes as escaped text in a style: each escape where a
    // character needs its set, and the text back in ASCII at its end unless
    // the style ends elsewhere. C1 controls stay single bytes, as in
    // EUC-JP. Strays at the end are the last bytes as they were, followed
    // by the return to ASCII only where the style's file returned after
    // them (and they were not written apart).
    class Writer
    {
    public:
        Writer(const Style &style, Strays strays) : m_style(style), m_strays(strays) {}
        // The EUC-JP bytes of whole characters.
        void Text(QByteArrayView euc);
        void Stray(std::uint8_t byte);
        QByteArray Finish();

    private:
        void Designate(Set wanted);
        void Escape(Set wanted);

        Style m_style;
        Strays m_strays;
        QByteArray m_out;
        Set m_set = Set::Ascii;            // as the reading has it
        Set m_beforeShiftOut = Set::Ascii; // where SI goes back to
        bool m_shiftedOut = false;         // the kana set by SO
        bool m_anew = false;               // the next character escapes to its set
        bool m_endsInStray = false;
    };
};
