#include "store/codec/Iso2022Jp.h"

#include <cstring>

namespace {

enum class Set { Ascii, Kana, Jis0208, Jis0212 };

struct Escape
{
    const char *bytes;
    Set set;
};

// Longest first, so that "ESC $ ( D" is not read as "ESC $" and more.
const Escape kEscapes[] = {
    {"\x1b&@\x1b$B", Set::Jis0208}, {"\x1b$(D", Set::Jis0212}, {"\x1b$(B", Set::Jis0208},
    {"\x1b$(@", Set::Jis0208},      {"\x1b$B", Set::Jis0208},  {"\x1b$@", Set::Jis0208},
    {"\x1b(B", Set::Ascii},         {"\x1b(J", Set::Ascii},    {"\x1b(I", Set::Kana},
};

bool isJisByte(int b) { return b >= 0x21 && b <= 0x7e; }

// A byte that is no character where it stands: a printable one outside
// ASCII, or a high byte other than a C1 control (kana are read before).
bool isStray(Set set, int b)
{
    if (b >= 0x80)
        return b == 0x8e || b == 0x8f || b >= 0xa0;
    return set != Set::Ascii && isJisByte(b);
}

void designate(QByteArray &out, Set &current, Set wanted)
{
    if (current == wanted)
        return;
    switch (wanted) {
    case Set::Ascii: out += "\x1b(B"; break;
    case Set::Kana: out += "\x1b(I"; break;
    case Set::Jis0208: out += "\x1b$B"; break;
    case Set::Jis0212: out += "\x1b$(D"; break;
    }
    current = wanted;
}

} // namespace

QByteArray Iso2022Jp::toEuc(QByteArrayView jis, bool *clean)
{
    bool strays = false;
    QByteArray euc;
    euc.reserve(jis.size());
    Set set = Set::Ascii;
    Set beforeShiftOut = Set::Ascii;
    const qsizetype n = jis.size();
    for (qsizetype i = 0; i < n; ++i) {
        const int b = uchar(jis[i]);
        if (b == 0x1b) {
            const Escape *found = nullptr;
            for (const Escape &e : kEscapes) {
                const qsizetype len = qsizetype(std::strlen(e.bytes));
                if (i + len <= n && std::memcmp(jis.data() + i, e.bytes, size_t(len)) == 0) {
                    found = &e;
                    break;
                }
            }
            if (found) {
                set = found->set;
                i += qsizetype(std::strlen(found->bytes)) - 1;
                continue;
            }
        } else if (b == 0x0e) { // SO: half-width kana until SI
            beforeShiftOut = set;
            set = Set::Kana;
            continue;
        } else if (b == 0x0f) {
            set = beforeShiftOut;
            continue;
        }
        const int b1 = i + 1 < n ? uchar(jis[i + 1]) : -1;
        if ((set == Set::Jis0208 || set == Set::Jis0212) && isJisByte(b) && isJisByte(b1)) {
            if (set == Set::Jis0212)
                euc += char(0x8f);
            euc += char(b | 0x80);
            euc += char(b1 | 0x80);
            ++i;
        } else if ((set == Set::Kana && b >= 0x21 && b <= 0x5f) || (b >= 0xa1 && b <= 0xdf)) {
            euc += char(0x8e);
            euc += char(b | 0x80);
        } else {
            strays |= isStray(set, b);
            euc += char(b);
        }
    }
    if (clean)
        *clean = !strays;
    return euc;
}

QByteArray Iso2022Jp::fromEuc(QByteArrayView euc)
{
    QByteArray jis;
    jis.reserve(euc.size() + euc.size() / 4);
    Set set = Set::Ascii;
    const qsizetype n = euc.size();
    for (qsizetype i = 0; i < n; ++i) {
        const int b = uchar(euc[i]);
        if (b < 0x80) {
            designate(jis, set, Set::Ascii);
            jis += char(b);
        } else if (b < 0xa1 && b != 0x8e && b != 0x8f) {
            // A C1 control has no place in the 7-bit sets: it stays the one
            // byte it is in EUC-JP, which the reading passes through.
            jis += char(b);
        } else if (b == 0x8e && i + 1 < n) {
            designate(jis, set, Set::Kana);
            jis += char(uchar(euc[++i]) & 0x7f);
        } else if (b == 0x8f && i + 2 < n) {
            designate(jis, set, Set::Jis0212);
            jis += char(uchar(euc[i + 1]) & 0x7f);
            jis += char(uchar(euc[i + 2]) & 0x7f);
            i += 2;
        } else if (i + 1 < n) {
            designate(jis, set, Set::Jis0208);
            jis += char(b & 0x7f);
            jis += char(uchar(euc[++i]) & 0x7f);
        }
    }
    designate(jis, set, Set::Ascii);
    return jis;
}
