#pragma once

#include "store/codec/CodeTables.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QStringView>

#include <array>
#include <cstdint>
#include <vector>

// The characters a code of more than one byte a character holds in more
// than one form, and the form it writes of each (CP932's NEC-selected IBM
// rows and NEC row 13 beside JIS, the same in EUC-JP-MS, Big5's repeated
// signs, EUC-TW's plane 1 in four bytes beside two), taken once from iconv:
// every sequence of two bytes led by a high byte (and the three and four
// of EUC's 8F and 8E where they lead no pair) is read, and a character read
// from more than one sequence, or written otherwise than it was read, is
// kept with its sequences.
class CodeForms
{
public:
    // nullptr where the code writes every character it reads as it was read
    // (or is no code iconv knows).
    static const CodeForms *Of(const QByteArray &code);

    // Whether text holds a character of more than one form: the bytes of a
    // paper without one need no walk.
    bool AnyIn(QStringView text) const;
    // Calls found(character, sequence) for each character of more than one
    // form in bytes, taking the bytes as the code's reading takes them: a
    // sequence that is no character is one stray byte, and one cut off by
    // the end ends the walk.
    template <typename Found>
    void ForEach(QByteArrayView bytes, Found found) const
    {
        const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.data());
        const auto *const end = p + bytes.size();
        while (p < end) {
            const int length = m_lengths[*p];
            if (length == 1) {
                ++p;
                continue;
            }
            if (end - p < length)
                return;
            const std::uint8_t kind = KindAt(p, length);
            if (kind == kNone) {
                ++p;
                continue;
            }
            if (kind == kSeveral) {
                const QByteArrayView sequence(reinterpret_cast<const char *>(p), length);
                found(CharacterOf(sequence), sequence);
            }
            p += length;
        }
    }
    // The character of more than one form that sequence is; 0 for none.
    char16_t CharacterOf(QByteArrayView sequence) const;
    // The form the code writes of such a character.
    QByteArray OwnForm(char16_t character) const { return m_own.value(character); }

private:
    // What a sequence is.
    enum : std::uint8_t { kNone, kOne, kSeveral };

    // A character read, and the sequence it was read from.
    struct Reading
    {
        char16_t unit;
        QByteArray sequence;
    };

    template <class Table>
    friend const Table *CodeTables::Of(const QByteArray &code);
    explicit CodeForms(const QByteArray &code) : m_code(code) {}
    bool Fill();
    // Keeps the characters of the readings read from more than one sequence
    // or written otherwise.
    void FindSeveral(std::vector<Reading> &readings);
    void MarkSeveral(const QByteArray &sequence, char16_t character);
    std::uint8_t KindAt(const std::uint8_t *p, int length) const;

    QByteArray m_code;
    std::array<std::uint8_t, 256> m_lengths{}; // the bytes of the sequences each byte leads; 1: itself alone
    std::vector<std::uint8_t> m_pairs;         // kind of lead << 8 | trail
    std::array<std::vector<std::uint8_t>, 2> m_longs; // kind of the three or four bytes led by 8E, by 8F
    QHash<QByteArray, char16_t> m_characters;  // the sequences of the characters of more than one form
    QHash<char16_t, QByteArray> m_own;         // and the form the code writes of each
    std::vector<std::uint64_t> m_several;      // those characters, a bit each
};
