#include "printtool/PrintText.h"

#include "store/codec/CTextCodeConverter.h"
#include "store/codec/PaperCharset.h"
#include "store/codec/StrayBytes.h"

namespace {

// Whether code serves to read bytes: a known code that gives text for text.
bool readsAsText(CTextCodeConverter &converter, const QString &code, const QByteArray &bytes)
{
    QString text;
    return converter.ConvertToUnicode(code, bytes, text) && (!text.isEmpty() || bytes.isEmpty());
}

// A stray byte prints as a reading for display shows it: U+FFFD.
QString withStraysShown(QString text)
{
    for (qsizetype i = StrayBytes::Find(text); i >= 0; i = StrayBytes::Find(text, i + 1))
        text[i] = QChar::ReplacementCharacter;
    return text;
}

} // namespace

PrintText PrintText::FromMarkedText(QStringView marked)
{
    const qsizetype nul = marked.indexOf(QChar(0));
    if (nul >= 0)
        marked = marked.first(nul);
    PrintText out;
    out.text.reserve(marked.size());
    int position = 0;
    bool open = false;
    HIGHLIGHTSPAN span;
    for (qsizetype i = 0; i < marked.size(); ++i) {
        const QChar c = marked[i];
        if (c == QChar(1)) {
            span.start = position;
            open = true;
            continue;
        }
        if (c == QChar(2)) {
            if (open) {
                span.end = position;
                out.spans.push_back(span);
            }
            open = false;
            continue;
        }
        // CR LF is one line break in the laid-out text.
        const bool crLf = c == u'\n' && out.text.endsWith(u'\r');
        out.text += c;
        if (!crLf)
            ++position;
    }
    return out;
}

PrintText PrintText::FromBytes(CTextCodeConverter &converter, const QByteArray &bytes, const QString &charset)
{
    const QByteArray text = PaperCharset::ReadablePart(bytes);
    // The code the main program hands over, else the text's "CHARSET" line;
    // one that cannot read the bytes counts as none.
    QString chosen = charset.isEmpty() ? converter.ReadDeclaredCharset(QString::fromLatin1(text), false) : charset;
    if (!readsAsText(converter, chosen, text))
        chosen.clear();
    // Without one, the paper's code as the main program decides it.
    const PaperCharset::Reading reading = PaperCharset::ReadAsMainProgram(text, QString(), chosen);
    PrintText out = FromMarkedText(withStraysShown(reading.text));
    out.charset = reading.code;
    return out;
}
