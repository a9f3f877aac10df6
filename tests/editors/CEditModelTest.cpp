/*
 * Tests of CEditModel's line table, where CR LF counts as two characters and ends a hard line. Two
 * helpers, one reading the model's hard line starts and one rescanning the text, let a random run
 * of replacements check that the table always matches a fresh scan. A last test checks that
 * replacing text with identical text leaves the modified flag unset.
 */
#include "editors/CEditModel.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

QList<int> lineStartsOf(const CEditModel &m)
{
    QList<int> starts;
    for (int i = 0; i < m.HardLineCount(); ++i)
        starts.append(m.HardLineStart(i));
    return starts;
}

// Rescans from scratch: 0, then the offset after each CR LF; for example "ab\r\ncd" gives {0, 4}.
QList<int> expectedStarts(const QString &text)
{
    QList<int> starts{0};
    // Searching again from i + 2 steps past the pair, so "\r\n\r\n" yields two breaks rather than
    // overlapping hits.
    for (qsizetype i = text.indexOf(QLatin1String("\r\n")); i >= 0; i = text.indexOf(QLatin1String("\r\n"), i + 2))
        starts.append(int(i + 2));
    return starts;
}

} // namespace

TEST(CEditModelTest, CrLfCountsTwoAndEndsAHardLine)
{
    CEditModel m;
    m.SetWindowText(QStringLiteral("ab\r\ncd\r\n"));
    EXPECT_EQ(m.GetWindowTextLength(), 8);
    EXPECT_EQ(m.GetLineCount(), 3);
    EXPECT_EQ(m.LineIndex(1), 4);
    EXPECT_EQ(m.LineLength(0), 2);
    EXPECT_TRUE(m.LineHasBreak(0));
    EXPECT_FALSE(m.LineHasBreak(2));
    EXPECT_EQ(m.LineIndex(3), -1);
    EXPECT_EQ(m.LineFromChar(3), 0); // between CR and LF counts as before the CR
    m.SetSel(3, 3);
    EXPECT_EQ(m.GetCaret(), 2);
}

TEST(CEditModelTest, ReplacementsKeepTheLineTableOfTheText)
{
    // Lone CR and LF join into breaks and breaks split, at every edge of a
    // replacement; the table must always be the one a fresh scan gives.
    const QStringList pieces{QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("\r\n"),
                             QStringLiteral("a"), QStringLiteral("xy"), QString()};
    CEditModel m;
    m.SetWindowText(QStringLiteral("ab\r\ncd\ref\ngh\r\n\r\nij"));
    // The fixed seed makes a failing step repeat identically on every run.
    QRandomGenerator rng(42);
    for (int step = 0; step < 2000; ++step) {
        const int len = m.GetWindowTextLength();
        // bounded(len + 1) gives 0..len, so the text's end and reversed selections (a > b) are
        // both exercised.
        const int a = int(rng.bounded(len + 1));
        const int b = int(rng.bounded(len + 1));
        m.SetSel(a, b);
        m.ReplaceSel(pieces[int(rng.bounded(int(pieces.size())))]);
        ASSERT_EQ(lineStartsOf(m), expectedStarts(m.GetWindowText())) << "step " << step;
    }
}

TEST(CEditModelTest, ReplacingSetsTheModifiedFlagOnlyForARealChange)
{
    CEditModel m;
    m.SetWindowText(QStringLiteral("abc"));
    m.SetSel(1, 2);
    // Same text over the same span: no real change, yet the caret still moves past it.
    m.ReplaceSel(QStringLiteral("b"));
    EXPECT_FALSE(m.GetModify());
    EXPECT_EQ(m.GetCaret(), 2);
    m.ReplaceSel(QStringLiteral("X"));
    EXPECT_TRUE(m.GetModify());
    EXPECT_EQ(m.GetWindowText(), QStringLiteral("abXc"));
    EXPECT_EQ(m.GetCaret(), 3);
}
