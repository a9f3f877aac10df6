/*
 * Reformats text whose lines end in CR LF. Each operation builds a new string in one pass,
 * compares it with the original and replaces the original only when they differ. Column widths
 * come from the CP932 double-byte test. That test also gates the kinsoku sets, so a character
 * counts as unable to end or begin a line only when it is two columns wide.
 */
#include "editors/TextReform.h"

#include "store/codec/Cp932.h"

namespace TextReform {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool isCrLfAt(const QString &text, qsizetype at)
{
    return at + 1 < text.size() && text[at] == u'\r' && text[at + 1] == u'\n';
}

bool isIndent(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool endsWord(QChar c)
{
    return c == u';' || c == u'.' || c == u',' || c == u':' || c == u'\r';
}

int columnsOf(const QString &text, qsizetype from, qsizetype to)
{
    int columns = 0;
    for (qsizetype i = from; i < to; ++i)
        columns += Columns(text[i]);
    return columns;
}

} // namespace

int Columns(QChar c)
{
    return Cp932::isDoubleByte(c.unicode()) ? 2 : 1;
}

bool MayNotEndLine(QChar c)
{
    static const QString set = QStringLiteral("（［｛「〔《『【〈≪‘“");
    return Columns(c) == 2 && set.contains(c);
}

bool MayNotBeginLine(QChar c)
{
    static const QString set = QStringLiteral("、。，．？！゛゜～…‥’”）〕］｝〉》」』】≫ーぁぃぅぇぉっゃゅょァィゥェォッャュョ");
    return Columns(c) == 2 && set.contains(c);
}

bool IsBullet(QChar c)
{
    static const QString set = QStringLiteral("　・☆★※*＊○●◆◇▼▽▲△□■◎§①②③④⑤⑥⑦⑧⑨⑩⑪⑫⑬⑭⑮⑯⑰⑱⑲⑳");
    return set.contains(c);
}

bool RemoveIndent(QString &text)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    const auto skipIndent = [&] {
        while (i < text.size() && isIndent(text[i]))
            ++i;
    };
    skipIndent();
    while (i < text.size()) {
        // The i + 4 <= size test leaves a break with fewer than two characters after it untouched,
        // so "a\r\n " keeps its blank.
        if (isCrLfAt(text, i) && i + 4 <= text.size()) {
            out += kCrLf;
            i += 2;
            skipIndent();
            continue;
        }
        out += text[i++];
    }
    if (out == text)
        return false;
    text = out;
    return true;
}

bool JoinLines(QString &text, bool insSpace)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // A break with at most two characters after it (i + 4 >= n) is copied as it stands.
        if (!isCrLfAt(text, i) || i + 4 >= n) {
            out += text[i++];
            continue;
        }
        if (isCrLfAt(text, i + 2)) {
            // A run of empty lines becomes one; at the very start the
            // empty first line alone stays.
            const qsizetype keep = i == 0 ? 2 : 4;
            // For example, "a\r\n\r\n\r\nb" keeps "\r\n\r\n" at i = 1, and the loop skips the CR
            // LF at 5, giving "a\r\n\r\nb".
            out += text.mid(i, keep);
            i += keep;
            while (isCrLfAt(text, i))
                i += 2;
            continue;
        }
        const QChar before = i > 0 ? text[i - 1] : QChar();
        // A break after a wide character or a blank joins with nothing. With insSpace,
        // "abc\r\ndef" becomes "abc def".
        const bool narrowBefore = i > 0 && Columns(before) == 1 && !isIndent(before);
        const QChar next = text[i + 2];
        // A bullet mark keeps its line (circled numbers count as digits
        // too, so it is asked first).
        if (IsBullet(next))
            out += kCrLf;
        else if (next.isLetterOrNumber() && insSpace && narrowBefore)
            out += u' ';
        i += 2;
    }
    if (out == text)
        return false;
    text = out;
    return true;
}

bool Wrap(QString &text, int length, bool kinsoku, bool insSpace)
{
    const bool rules = kinsoku && length > 3;
    const qsizetype n = text.size();
    QString out;
    out.reserve(n + n / qsizetype(std::max(1, length)) * 2);
    qsizetype lineStart = 0;
    int columns = 0;
    qsizetype i = 0;
    // The line [lineStart, end) goes out; a line break follows unless the
    // text has one there or ends there.
    const auto emitLine = [&](qsizetype end) {
        out += QStringView(text).sliced(lineStart, end - lineStart);
        // emitLine also moves i back to end, so characters past end are scanned again for the next
        // line.
        if (end < n && !isCrLfAt(text, end))
            out += kCrLf;
        lineStart = i = end;
        columns = 0;
    };
    while (i < n) {
        const QChar c = text[i];
        if (isCrLfAt(text, i)) {
            out += QStringView(text).sliced(lineStart, i + 2 - lineStart);
            lineStart = i = i + 2;
            columns = 0;
            continue;
        }
        if (c == u' ' && insSpace && i > lineStart) {
            // The word after the blank goes to the next line whole when it
            // would run past the line's end.
            qsizetype wordEnd = i + 1;
            bool counts = true;
            // The word runs to the next blank or a mark from endsWord. counts stays true only
            // while every character is one column wide, so a word holding wide characters is never
            // moved whole.
            while (wordEnd < n && text[wordEnd] != u' ' && !endsWord(text[wordEnd])) {
                counts = counts && Columns(text[wordEnd]) == 1;
                ++wordEnd;
            }
            // For example, with length 10, 7 columns used and a 4-column word after the blank, 7 +
            // 4 >= 10: the line ends before the blank, and the blank itself is dropped.
            if (counts && columns + columnsOf(text, i + 1, wordEnd) >= length) {
                out += QStringView(text).sliced(lineStart, i - lineStart);
                out += kCrLf;
                lineStart = i = i + 1;
                columns = 0;
                continue;
            }
        }
        const int width = Columns(c);
        if (width == 2 && columns + 2 > length && i > lineStart) {
            // A wide character that would run past the end breaks the line
            // before it.
            if (rules && i - 1 > lineStart && MayNotEndLine(text[i - 1])) {
                emitLine(i - 1);
                continue;
            }
            if (rules && MayNotBeginLine(c)) {
                emitLine(i + 1);
                continue;
            }
            emitLine(i);
            continue;
        }
        columns += width;
        ++i;
        if (columns < length)
            continue;
        // The line is full. The break moves back one before an opening mark, or forward one so
        // that a closing mark such as "。" stays on this line.
        qsizetype end = i;
        if (rules && i - 1 > lineStart && MayNotEndLine(text[i - 1]))
            end = i - 1;
        else if (rules && i < n && MayNotBeginLine(text[i]))
            end = i + 1;
        emitLine(end);
        // With insSpace, a blank right after the break is dropped.
        if (insSpace && i < n && text[i] == u' ')
            lineStart = ++i;
    }
    out += QStringView(text).sliced(lineStart, n - lineStart);
    if (out == text)
        return false;
    text = out;
    return true;
}

} // namespace TextReform
