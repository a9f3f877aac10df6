#pragma once

#include <QByteArrayView>

// The byte scan of detection in one pass: where the 7-bit text ends, an
// ISO-2022-JP escape before that, and the UTF-8, Shift_JIS and EUC-JP scores.
// Plain ASCII is skipped in blocks; the three scorers read every other byte
// through small state machines side by side, and only the last few bytes go
// through the scorers' own byte-at-a-time rules (the rules of the end of the
// text), so a long text is read once.
class CodeScan
{
public:
    enum class Strictness { Yes, No, Unknown };

    struct Scores
    {
        int utf8 = 0;
        int sjis = 0;
        int euc = 0;
        bool utf8Valid = true; // each scorer's verdict: it met nothing it rejects
        bool sjisValid = true;
        bool eucValid = true;
        bool utf8Signature = false; // EF BB BF somewhere
        // Whether the bytes are strict UTF-8, when the scan could tell
        // (Unknown: a sequence that strict UTF-8 limits further needs a look).
        Strictness utf8Strict = Strictness::Unknown;
    };

    // The first byte of 0x80 or more; the size when there is none.
    static qsizetype firstHighByte(QByteArrayView bytes);
    // Whether an ISO-2022-JP escape starts before the first high byte.
    static bool hasJisEscape(QByteArrayView bytes);
    // The three scores of the whole text.
    static Scores score(QByteArrayView bytes);
    // Whether the bytes are UTF-8 that decodes without a single replacement
    // (no stray, cut-off, overlong or surrogate sequence).
    static bool isStrictUtf8(QByteArrayView bytes);

    // The scorers byte by byte from a position, as the detection rules give
    // them; each adds to its score and answers its verdict.
    static bool scoreUtf8From(QByteArrayView bytes, qsizetype from, int &score, bool &signature);
    static bool scoreSjisFrom(QByteArrayView bytes, qsizetype from, int &score);
    static bool scoreEucFrom(QByteArrayView bytes, qsizetype from, int &score);
};
