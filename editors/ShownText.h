#pragma once

#include <QString>
#include <QStringView>

// The text as the editor's document shows it: a CR LF is one block
// separator, a lone CR or LF shows as ␍ or ␊, and the characters Qt would
// break blocks at (U+2029, U+FDD0, U+FDD1) and the marks of stray bytes
// (lone surrogates no font draws) as U+FFFD, one for one, so that
// positions inside a line stay those of the text. The editor's document
// and the count of its lines on a worker read paragraphs the same way.
namespace ShownText {

// The character the document shows for text[i], which is no half of a
// CR LF.
QChar At(QStringView text, qsizetype i);

// text as shown; substituted(i, c) hears of each character shown as
// another, at its index in text.
template <typename Substituted>
QString Of(QStringView text, Substituted substituted)
{
    // Written through the buffer's pointer: an append a character at a
    // time costs more than the rest of the pass.
    QString shown(text.size(), Qt::Uninitialized);
    QChar *out = shown.data();
    qsizetype length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            out[length++] = QChar::ParagraphSeparator;
            ++i;
            continue;
        }
        const QChar s = At(text, i);
        if (s != c)
            substituted(i, c.unicode());
        out[length++] = s;
    }
    shown.truncate(length);
    return shown;
}

// One paragraph (no CR LF in it) as shown.
inline QString OfParagraph(QStringView text)
{
    return Of(text, [](qsizetype, char16_t) {});
}

} // namespace ShownText
