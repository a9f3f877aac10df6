/*
 * Reads and writes ISO-2022-JP through EUC-JP. The Reader walks the escaped bytes and tracks the
 * set that escapes, SO and SI choose. It sets the top bits of each pair or kana byte and asks
 * EucJp for the character. The Writer takes EUC-JP bytes, clears those bits and escapes only where
 * the set must change. The Reader also records which of the equal escape and kana forms a file
 * used, as a Style handed to HeldForms, and the Writer writes in a Style's forms.
 */
#include "store/codec/Iso2022Jp.h"

#include "store/codec/EucJp.h"
#include "store/codec/HeldForms.h"

#include <cstring>

namespace {

using Set = Iso2022Jp::Set;

constexpr char16_t kReplacement = 0xfffd;
constexpr int kStray = -1;

// EucJp's character, or a stray where it gives none.
int characterOf(QByteArrayView euc)
{
    // EucJp::character gives 0 for a sequence that is no character, and that becomes kStray, so
    // callers test one value.
    const char16_t unit = EucJp::character(euc);
    return unit ? unit : kStray;
}

struct Escape
{
    QByteArrayView bytes;
    Set set;
};

// Longest first, so that "ESC $ ( D" is not read as "ESC $" and more.
const Escape kEscapes[] = {
    {"\x1b&@\x1b$B", Set::Jis0208}, {"\x1b$(D", Set::Jis0212}, {"\x1b$(B", Set::Jis0208},
    {"\x1b$(@", Set::Jis0208},      {"\x1b$B", Set::Jis0208},  {"\x1b$@", Set::Jis0208},
    {"\x1b(B", Set::Ascii},         {"\x1b(J", Set::Ascii},    {"\x1b(I", Set::Kana},
};

bool isJisByte(int b) { return b >= 0x21 && b <= 0x7e; }

// Whether a printable byte is a character of its own in set: ASCII's, or
// the kana set's kana.
bool isCharacterIn(Set set, int b) { return set == Set::Ascii || (set == Set::Kana && b <= 0x5f); }

// The ways one thing of a file was written: the first, unless another came.
template <typename Way>
class SeenWays
{
public:
    // A later way that differs marks the thing mixed, and Or then ignores both: a file with both
    // ESC ( B and ESC ( J saves with the writing's own ESC ( B.
    void Note(const Way &way)
    {
        if (!m_first)
            m_first = way;
        else if (*m_first != way)
            m_mixed = true;
    }
    // The one way seen, else the writing's own.
    Way Or(const Way &own) const { return m_first && !m_mixed ? *m_first : own; }

private:
    std::optional<Way> m_first;
    bool m_mixed = false;
};

using Kana = Iso2022Jp::Style::Kana;

// The reading of one escaped text, a character or a stray at a time.
class Reader
{
public:
    Reader(QByteArrayView jis, StrayRead strays, StrayTally *tally, HeldForms *held)
        : m_jis(jis), m_strays(strays), m_tally(tally), m_held(held)
    {
        // Each byte gives at most one UTF-16 unit: escapes and shifts give none, and a cut under
        // Replace gives one U+FFFD for all its bytes. So the text fits this.
        m_text.reserve(jis.size());
    }

    std::optional<QString> Read()
    {
        const qsizetype n = m_jis.size();
        // The order of the tests matters. In a two-byte set every printable byte starts a pair. In
        // the kana set only 21 to 5F are kana, and 60 to 7E fall to the last branch as strays. A1
        // to DF are eight-bit kana in any set. C1 controls other than 8E and 8F stand for
        // themselves, while 8E, 8F, A0 and E0 to FF are strays.
        while (m_at < n && !m_failed) {
            const int b = byteAt(m_at);
            if (b == 0x1b)
                ReadEscape();
            else if (b == 0x0e) // SO: half-width kana until SI
                ShiftOut();
            else if (b == 0x0f)
                Shift(m_beforeShiftOut);
            else if ((m_set == Set::Jis0208 || m_set == Set::Jis0212) && isJisByte(b))
                ReadPair(b);
            else if (m_set == Set::Kana && b >= 0x21 && b <= 0x5f)
                Take(kanaOf(b | 0x80), 1);
            else if (b >= 0xa1 && b <= 0xdf)
                TakeEightBitKana(b);
            else if (b >= 0x80)
                Take(b < 0xa0 && b != 0x8e && b != 0x8f ? b : kStray, 1);
            else
                Take(m_set != Set::Ascii && isJisByte(b) ? kStray : b, 1);
        }
        if (m_failed)
            return std::nullopt;
        if (m_held)
            m_held->SetEscapes(StyleRead());
        return std::move(m_text);
    }

private:
    int byteAt(qsizetype i) const { return i < m_jis.size() ? uchar(m_jis[i]) : -1; }
    // Half-width kana are EUC-JP 8E followed by the byte with its top bit set: kana-set 21 reads
    // as 8E A1.
    static int kanaOf(int euc)
    {
        const char sequence[] = {char(0x8e), char(euc)};
        return characterOf(QByteArrayView(sequence, 2));
    }

    // A way unseen or mixed falls back to Style's default. Strays choose no set, so a text ending
    // in them counts as ending in ASCII. asciiAfterStrays holds when only escapes or shifts
    // followed the last stray and left ASCII standing, as with a stray pair and then ESC ( B.
    Iso2022Jp::Style StyleRead() const
    {
        Iso2022Jp::Style style;
        style.jis0208 = m_jis0208.Or(style.jis0208);
        style.ascii = m_ascii.Or(style.ascii);
        style.kana = m_kana.Or(style.kana);
        style.endsInAscii = m_set == Set::Ascii || m_endsInStray;
        style.asciiAfterStrays = m_lastWasStray && !m_endsInStray && m_set == Set::Ascii;
        return style;
    }

    void ReadEscape()
    {
        // A whole known escape chooses its set. Bytes that only begin one, such as a lone ESC $ at
        // the end, are a cut. Any other ESC is one stray, and the bytes after it are read in the
        // set that stands.
        const QByteArrayView rest = m_jis.sliced(m_at);
        for (const Escape &e : kEscapes) {
            if (rest.startsWith(e.bytes)) {
                m_set = e.set;
                m_at += e.bytes.size();
                m_endsInStray = false;
                NoteEscape(e);
                return;
            }
        }
        for (const Escape &e : kEscapes) {
            if (e.bytes.startsWith(rest)) {
                Cut();
                return;
            }
        }
        Take(kStray, 1);
    }

    void NoteEscape(const Escape &e)
    {
        if (e.set == Set::Jis0208)
            m_jis0208.Note(e.bytes.toByteArray());
        else if (e.set == Set::Ascii)
            m_ascii.Note(e.bytes.toByteArray());
        else if (e.set == Set::Kana)
            m_kana.Note(Kana::Escape);
    }

    void ShiftOut()
    {
        m_beforeShiftOut = m_set;
        m_kana.Note(Kana::ShiftOut);
        Shift(Set::Kana);
    }

    void Shift(Set set)
    {
        m_set = set;
        m_endsInStray = false;
        ++m_at;
    }

    void TakeEightBitKana(int b)
    {
        m_kana.Note(Kana::EightBit);
        Take(kanaOf(b), 1);
    }

    // With no next byte the pair is a cut. With a non-printable next byte only the first byte is a
    // stray, and the second is read on the next turn.
    void ReadPair(int b)
    {
        const int b1 = byteAt(m_at + 1);
        if (b1 < 0) {
            Cut();
            return;
        }
        if (!isJisByte(b1)) {
            Take(kStray, 1);
            return;
        }
        // Setting both top bits gives the EUC-JP pair, with 8F in front for JIS X 0212: JIS X 0208
        // 30 21 becomes B0 A1. A pair that is no character is two strays.
        const char euc[] = {char(0x8f), char(b | 0x80), char(b1 | 0x80)};
        const bool triple = m_set == Set::Jis0212;
        const QByteArrayView sequence(euc + (triple ? 0 : 1), triple ? 3 : 2);
        const int unit = characterOf(sequence);
        if (m_held && unit != kStray)
            m_held->Note(char16_t(unit), sequence);
        Take(unit, 2);
    }

    // The character read from length bytes, or kStray: they are strays.
    void Take(int unit, qsizetype length)
    {
        m_endsInStray = m_lastWasStray = unit == kStray;
        if (unit != kStray) {
            m_text += QChar(char16_t(unit));
            m_at += length;
            return;
        }
        if (m_tally && m_strays == StrayRead::Mark)
            m_tally->inside += length;
        for (qsizetype k = 0; k < length; ++k)
            Stray(byteAt(m_at++));
    }

    // An escape or a pair cut off by the end: all that is left.
    void Cut()
    {
        m_endsInStray = m_lastWasStray = true;
        // Under Replace a whole cut is one U+FFFD. Under Mark each byte left gets its mark and is
        // tallied as cut, not inside.
        if (m_strays == StrayRead::Replace) {
            m_text += QChar(kReplacement);
            m_at = m_jis.size();
            return;
        }
        if (m_tally && m_strays == StrayRead::Mark)
            m_tally->cut += m_jis.size() - m_at;
        while (m_at < m_jis.size() && !m_failed)
            Stray(byteAt(m_at++));
    }

    void Stray(int byte)
    {
        switch (m_strays) {
        case StrayRead::Fail: m_failed = true; return;
        case StrayRead::Replace: m_text += QChar(kReplacement); return;
        case StrayRead::Mark: m_text += QChar(StrayBytes::Mark(std::uint8_t(byte))); return;
        }
    }

    QByteArrayView m_jis;
    StrayRead m_strays;
    StrayTally *m_tally;
    HeldForms *m_held;
    QString m_text;
    qsizetype m_at = 0;
    Set m_set = Set::Ascii;
    Set m_beforeShiftOut = Set::Ascii;
    bool m_failed = false;
    bool m_endsInStray = false; // the last bytes read were strays
    bool m_lastWasStray = false; // the last character or stray read was a stray
    SeenWays<QByteArray> m_jis0208;
    SeenWays<QByteArray> m_ascii;
    SeenWays<Kana> m_kana;
};

} // namespace

std::optional<QString> Iso2022Jp::read(QByteArrayView jis, StrayRead strays, StrayTally *tally, HeldForms *held)
{
    return Reader(jis, strays, tally, held).Read();
}

// ASCII and JIS X 0208 use the style's escape, while kana and JIS X 0212 use their one form. An
// escape ends any shift-out, so no SI is owed, and it meets a pending fresh choice.
void Iso2022Jp::Writer::Escape(Set wanted)
{
    switch (wanted) {
    case Set::Ascii: m_out += m_style.ascii; break;
    case Set::Kana: m_out += "\x1b(I"; break;
    case Set::Jis0208: m_out += m_style.jis0208; break;
    case Set::Jis0212: m_out += "\x1b$(D"; break;
    }
    m_set = wanted;
    m_shiftedOut = false;
    m_anew = false;
}

// Nothing is written when the set already stands, unless a stray written apart left m_anew. A
// shift-out is first closed by SI, which is enough when it returns to the wanted set. Kana in the
// ShiftOut style use SO; everything else uses an escape.
void Iso2022Jp::Writer::Designate(Set wanted)
{
    if (m_anew) {
        Escape(wanted);
        return;
    }
    if (m_set == wanted)
        return;
    if (m_shiftedOut) {
        m_out += '\x0f';
        m_set = m_beforeShiftOut;
        m_shiftedOut = false;
        if (m_set == wanted)
            return;
    }
    if (wanted == Set::Kana && m_style.kana == Style::Kana::ShiftOut) {
        m_out += '\x0e';
        m_beforeShiftOut = m_set;
        m_set = Set::Kana;
        m_shiftedOut = true;
        return;
    }
    Escape(wanted);
}

void Iso2022Jp::Writer::Stray(std::uint8_t byte)
{
    const bool printable = isJisByte(byte);
    const bool apart = m_strays == Strays::Apart;
    // A printable stray must not read as a character. Apart always escapes to a set where it is
    // none; WhereTheyStray does so only when the standing set would make it one. 60 to 7E go to
    // the kana set, which holds only 21 to 5F, and the rest go to JIS X 0208.
    if (printable && (apart || (m_strays == Strays::WhereTheyStray && isCharacterIn(m_set, byte)))) {
        const Set set = byte >= 0x60 ? Set::Kana : Set::Jis0208;
        if (apart)
            Escape(set);
        else
            Designate(set);
    }
    m_out += char(byte);
    // Forcing the next choice of set to escape keeps an apart stray from pairing with the next
    // byte, and a stray ESC from forming an escape with the bytes after it.
    if (apart && (printable || byte == 0x1b))
        m_anew = true;
    m_endsInStray = true;
}

void Iso2022Jp::Writer::Text(QByteArrayView euc)
{
    if (!euc.isEmpty())
        m_endsInStray = false;
    m_out.reserve(m_out.size() + euc.size() + euc.size() / 4);
    const qsizetype n = euc.size();
    // Only whole characters are expected: an 8E, 8F or lead byte cut short at the end of euc
    // writes nothing.
    for (qsizetype i = 0; i < n; ++i) {
        const int b = uchar(euc[i]);
        if (b < 0x80) {
            Designate(Set::Ascii);
            m_out += char(b);
        } else if (b < 0xa1 && b != 0x8e && b != 0x8f) {
            // A C1 control has no place in the 7-bit sets: it stays the one
            // byte it is in EUC-JP, which the reading passes through.
            m_out += char(b);
        } else if (b == 0x8e && i + 1 < n) {
            // Eight-bit kana stand in any set.
            const int kana = uchar(euc[++i]);
            // EightBit kana stay A1 to DF in whatever set stands and need no designation.
            // Otherwise the kana set is chosen and A1 is written as 21.
            if (m_style.kana != Style::Kana::EightBit)
                Designate(Set::Kana);
            m_out += char(m_style.kana == Style::Kana::EightBit ? kana : kana & 0x7f);
        } else if (b == 0x8f && i + 2 < n) {
            // The 8F is dropped, since the set's escape already says JIS X 0212; the two bytes
            // lose their top bits.
            Designate(Set::Jis0212);
            m_out += char(uchar(euc[i + 1]) & 0x7f);
            m_out += char(uchar(euc[i + 2]) & 0x7f);
            i += 2;
        } else if (i + 1 < n) {
            Designate(Set::Jis0208);
            m_out += char(b & 0x7f);
            m_out += char(uchar(euc[++i]) & 0x7f);
        }
    }
}

QByteArray Iso2022Jp::Writer::Finish()
{
    // Strays written apart are in the writing's own form: nothing follows
    // them at the end.
    const bool backAfterStrays = m_style.asciiAfterStrays && m_strays != Strays::Apart;
    // A text ending in kana gets the style's ASCII escape. One ending in strays gets it only where
    // asciiAfterStrays held and the strays were not written apart.
    if (m_style.endsInAscii && (!m_endsInStray || backAfterStrays))
        Designate(Set::Ascii);
    return std::move(m_out);
}
