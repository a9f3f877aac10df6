#include "printtool/PrintText.h"

#include "store/codec/CTextCodeConverter.h"
#include "store/codec/ReadCharset.h"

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
    const qsizetype zero = bytes.indexOf('\0');
    const QByteArray text = zero < 0 ? bytes : bytes.left(zero);
    QString proposed = charset;
    if (proposed.isEmpty())
        converter.GetFileCharset(QString(), proposed, text);
    QString decoded;
    const QString used = ChooseReadCharset(converter, proposed, text, decoded);
    PrintText out = FromMarkedText(decoded);
    out.charset = used;
    return out;
}
