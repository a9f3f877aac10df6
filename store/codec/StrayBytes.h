#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>

// What a reading does with a byte that is no character of its code (a stray
// byte, or the bytes of a character cut off by the end of the text).
enum class StrayRead {
    Fail,    // the reading fails: the bytes are not clean in the code
    Replace, // one U+FFFD, as a reading for display has it
    Mark,    // the byte's mark, which the writing turns back into the byte
};

// How many bytes a marking reading met that were no character of its code.
struct StrayTally
{
    qsizetype inside = 0; // stray bytes before the end
    qsizetype cut = 0;    // bytes of a character cut off by the end
};

// The mark of a stray byte in the program's UTF-16 text: the lone low
// surrogate U+DC00 plus the byte. No reading of a code makes a lone
// surrogate of a character (UTF-8 forbids them; a paper's UTF-16 is read
// unit for unit, but never marked), nothing the user types or pastes from
// another program holds one, and a surrogate pair's low half is no mark. So
// a mark stands for its byte only, the editor can show it, and every writing
// of a code turns it into that byte again.
class StrayBytes
{
public:
    static constexpr char16_t kFirstMark = 0xdc00;

    static char16_t Mark(std::uint8_t byte) { return char16_t(kFirstMark + byte); }
    static std::uint8_t ByteOf(char16_t mark) { return std::uint8_t(mark - kFirstMark); }
    // A unit of the marks' range that is not the low half of a pair.
    static bool IsMarkAt(QStringView text, qsizetype i);
    // The first unit of a surrogate at or after from, -1 for none; whole
    // blocks without one are passed fast.
    static qsizetype FindSurrogate(QStringView text, qsizetype from = 0);
    // The first mark at or after from; -1 for none.
    static qsizetype Find(QStringView text, qsizetype from = 0);
    static bool Contains(QStringView text) { return Find(text) >= 0; }
    // The first surrogate without its other half at or after from (a mark,
    // or a unit a UTF-16 text holds alone); -1 for none.
    static qsizetype FindLone(QStringView text, qsizetype from = 0);
    // The text with each surrogate without its other half as standIn.
    static QString LoneAs(QString text, QChar standIn);
    // The text without its marks.
    static QString Without(QStringView text);

    // A reading's marks: all the bytes from p to end where they are a
    // character cut off by the end, else the stray byte at p; p and out move
    // on past them.
    static void MarkStrays(const std::uint8_t *&p, const std::uint8_t *end, bool cut, char16_t *&out,
                           StrayTally *tally)
    {
        const std::uint8_t *const last = cut ? end : p + 1;
        if (tally)
            (cut ? tally->cut : tally->inside) += last - p;
        while (p < last)
            *out++ = Mark(*p++);
    }

    // Calls onText for each run of text between marks and onMark for each
    // mark's byte, in the order of the text.
    template <typename OnText, typename OnMark>
    static void ForEachRun(QStringView text, OnText onText, OnMark onMark)
    {
        qsizetype start = 0;
        for (qsizetype i = Find(text); i >= 0; i = Find(text, i + 1)) {
            if (i > start)
                onText(text.sliced(start, i - start));
            onMark(ByteOf(text[i].unicode()));
            start = i + 1;
        }
        if (start < text.size())
            onText(text.sliced(start));
    }

    // The bytes of text in a code without shift states: each run between
    // marks written by encode(run, complete), each mark as its byte.
    template <typename Encode>
    static QByteArray Write(QStringView text, Encode encode, bool *complete)
    {
        if (complete)
            *complete = true;
        if (!Contains(text))
            return encode(text, complete);
        QByteArray out;
        ForEachRun(
            text,
            [&](QStringView run) {
                bool whole = true;
                out += encode(run, &whole);
                if (complete && !whole)
                    *complete = false;
            },
            [&](std::uint8_t byte) { out += char(byte); });
        return out;
    }
};
