#pragma once

#include <QByteArray>
#include <QByteArrayView>

// ISO-2022-JP as the Windows programs wrote and read it (with the NEC and
// IBM characters and half-width kana), carried over EUC-JP: the escape
// sequences choose the character set, the characters themselves are the EUC
// bytes with their top bits cleared.
class Iso2022Jp
{
public:
    // Escaped text to EUC-JP bytes. Unknown escapes and stray bytes pass
    // through, so the EUC reading turns them into replacement characters
    // rather than losing the text around them. clean, when given, tells
    // whether no byte strayed: none but a control or a blank outside the
    // pairs of a two-byte set or the kana of the kana set, and no high byte
    // but half-width kana and the C1 controls the writing leaves single.
    static QByteArray toEuc(QByteArrayView jis, bool *clean = nullptr);
    // EUC-JP bytes to escaped text that ends in ASCII. C1 controls stay
    // single bytes, as in EUC-JP.
    static QByteArray fromEuc(QByteArrayView euc);
};
