#pragma once

#include <QString>
#include <QStringView>

#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Small text helpers of the captured pages: searches that change only ASCII
// letters (so that every position of the copy is the position of the
// original), HTML escaping and the decoding of a title's character
// references.
namespace HtmlText {

QString AsciiLower(QStringView text);

inline char16_t LowerAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}
// Whether text holds at pos the lower-case ASCII word, in any case.
inline bool MatchAt(QStringView text, qsizetype pos, QLatin1String word)
{
    if (pos < 0 || pos + word.size() > text.size())
        return false;
    const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16()) + pos;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (LowerAscii(p[i]) != char16_t(word[i].unicode()))
            return false;
    }
    return true;
}
// The first and the last place of the lower-case ASCII word, in any case;
// -1 for none. Fast on long texts: the scans of a captured page use them.
qsizetype Find(QStringView text, QLatin1String word, qsizetype from = 0);
qsizetype FindLast(QStringView text, QLatin1String word);
// The first place from pos (up to n) whose character is one of cs, n for
// none: eight characters at a time, with no call to start.
template <typename... C>
inline qsizetype FindAny(const char16_t *p, qsizetype pos, qsizetype n, C... cs)
{
#ifdef __SSE2__
    for (; pos + 8 <= n; pos += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + pos));
        const __m128i hits = (_mm_cmpeq_epi16(v, _mm_set1_epi16(short(cs))) | ...);
        if (const int mask = _mm_movemask_epi8(hits))
            return pos + (__builtin_ctz(unsigned(mask)) >> 1);
    }
#endif
    for (; pos < n; ++pos) {
        if (((p[pos] == cs) || ...))
            return pos;
    }
    return n;
}
// The first c in text from from, -1 for none.
inline qsizetype FindChar(QStringView text, char16_t c, qsizetype from)
{
    const qsizetype at = FindAny(reinterpret_cast<const char16_t *>(text.utf16()), from, text.size(), c);
    return at < text.size() ? at : -1;
}

// A set of ASCII characters, for loops that pass over everything else.
class CharSet
{
public:
    constexpr explicit CharSet(std::string_view members)
    {
        for (char c : members)
            m_has[size_t(static_cast<unsigned char>(c))] = true;
    }
    constexpr bool Has(char16_t c) const { return c < 128 && m_has[c]; }
    // The first place from pos whose character is in the set, n for none.
    qsizetype Next(const char16_t *p, qsizetype pos, qsizetype n) const
    {
        while (pos < n && !Has(p[pos]))
            ++pos;
        return pos;
    }

private:
    bool m_has[128] = {};
};

// For short texts: whether the word stands anywhere, in any case.
bool Contains(QStringView text, QLatin1String word);

// The character reference at text[i] (an "&") as a browser reads it, in
// an attribute's value or elsewhere: its length (0 when the "&" is just
// itself) and the one or two characters it stands for.
qsizetype ReadReference(QStringView text, qsizetype i, bool inAttribute, char32_t &first, char32_t &second);
// The text with its character references decoded.
QString Decode(QStringView text, bool inAttribute);

// Text as it may stand in an element or a double-quoted attribute.
QString Escape(QStringView text);
// The text of a page's title element as it reads: character references
// decoded ("&nbsp;" as a blank), in one pass.
QString DecodeReferences(QStringView text);

// An address as the saved-from mark holds it: "<" and ">" as %3C and %3E,
// line breaks and other control characters left out, so that the mark's
// comment cannot end early.
QString MarkAddress(QStringView address);

// Whether an address runs script when it is followed ("javascript:" and its
// kin, read through character references, blanks and control characters).
bool IsScriptAddress(QStringView value);
// Whether an address is a "data:" one whose document could run script
// (a page, SVG or other XML), read the same way.
bool IsScriptableData(QStringView value);

} // namespace HtmlText
