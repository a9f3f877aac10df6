#include "editors/TextRope.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

constexpr int kPiece = TextRope::kPiece;

// A text of n characters that tells every place apart.
QString numbered(int n)
{
    QString text;
    text.reserve(n);
    for (int i = 0; i < n; ++i)
        text += QChar(char16_t(0x4E00 + i % 0x5000));
    return text;
}

void expectReads(const TextRope &rope, const QString &plain, QRandomGenerator &rng)
{
    ASSERT_EQ(rope.size(), plain.size());
    ASSERT_EQ(rope.toString(), plain);
    for (int k = 0; k < 20 && !plain.isEmpty(); ++k) {
        const int pos = int(rng.bounded(int(plain.size())));
        ASSERT_EQ(rope.at(pos), plain[pos]) << pos;
        const int n = int(rng.bounded(int(plain.size()) - pos + 1));
        ASSERT_EQ(rope.mid(pos, n), plain.mid(pos, n)) << pos << "+" << n;
    }
}

} // namespace

TEST(TextRopeTest, EditsAnywhereGiveWhatAPlainStringGives)
{
    // Typing, erasing and pasting at random places, across the places where
    // pieces meet, at both ends, down to an empty text and up again past the
    // length where a piece is cut: the rope reads as a string edited alike.
    QRandomGenerator rng(11);
    QString plain = numbered(5 * kPiece + 123);
    TextRope rope(plain);
    expectReads(rope, plain, rng);
    for (int step = 0; step < 2000; ++step) {
        const int size = int(plain.size());
        int start = int(rng.bounded(size + 1));
        if (step % 7 == 0)
            start = std::min(size, (start / kPiece) * kPiece); // where pieces meet
        const int kind = int(rng.bounded(10));
        const int removed = kind < 5 ? 0 : std::min(size - start, int(rng.bounded(kind == 9 ? 3 * kPiece : 40)));
        const QString inserted = kind == 8 ? numbered(int(rng.bounded(3 * kPiece))) : numbered(int(rng.bounded(4)));
        rope.replace(start, start + removed, inserted);
        plain.replace(start, removed, inserted);
        if (step == 1000) {
            rope.replace(0, rope.size(), QString());
            plain.clear();
        }
        ASSERT_EQ(rope.size(), plain.size()) << "step " << step;
        if (step % 50 == 0)
            expectReads(rope, plain, rng);
    }
    expectReads(rope, plain, rng);
}

TEST(TextRopeTest, ACopyKeepsTheTextOfItsMomentWhileTheOriginalIsEdited)
{
    // A worker reads its copy while this thread goes on typing into the
    // original, in the piece the copy shares and elsewhere.
    const QString text = numbered(20 * kPiece);
    TextRope rope(text);
    rope.replace(3, 3, u"打");
    QString expected = text;
    expected.insert(3, u"打");
    const TextRope snapshot = rope;
    std::atomic<bool> same{true};
    std::thread reader([&] {
        for (int round = 0; round < 5; ++round)
            same = same && snapshot.toString() == expected;
    });
    QRandomGenerator rng(3);
    for (int i = 0; i < 3000; ++i) {
        const int at = int(rng.bounded(rope.size()));
        rope.replace(at, std::min(rope.size(), at + 1), QStringLiteral("あい"));
    }
    reader.join();
    EXPECT_TRUE(same);
    EXPECT_EQ(snapshot.toString(), expected);
    EXPECT_NE(rope.toString(), expected);
}
