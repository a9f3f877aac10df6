#pragma once

#include "store/codec/CTextCodeConverter.h"

#include <QByteArray>
#include <QString>

// The capture station's code converter: the common converter in the
// station's preset, with what captures need beyond it: the clean-up of
// "HTML Format" bytes, the decoding of captured HTML (a no-break space
// becomes "&nbsp;", so that it survives a save in a code without one), a
// plain UTF-8 decoder, the decoder of the browser logs, and the test whether
// a code holds full-width characters.
class CMultiLangageControl : public CTextCodeConverter
{
public:
    CMultiLangageControl();

    // Rewrites UTF-8 "HTML Format" bytes: "»" as ">>", the entities older
    // viewers lack as numeric references, and the characters of the entity
    // table as numeric references. "&hyphen;" becomes the hyphen itself
    // (U+2010), never an underscore.
    static void CleanHtmlFormat(QByteArray &text);

    // Decodes captured HTML: as ConvertToUnicode, and in UTF-8 every
    // no-break space becomes "&nbsp;". Plain text never takes this road.
    bool ConvertHtmlToUnicode(const QString &charset, const QByteArray &bytes, QString &out);
    // UTF-8 bytes up to the first zero, every character kept.
    static bool Utf8ToUnicode(const QByteArray &bytes, QString &out);
    // The decoder of the browser logs: UTF-8 up to the first zero byte, with
    // a lone CR or LF made CR LF and a no-break space made a blank. Every
    // character is kept, those beyond the BMP as surrogate pairs; bytes that
    // are no UTF-8 are left out.
    static QString DecodeLogUtf8(QByteArrayView bytes);

    // Whether a file name in that code may hold full-width forms.
    static bool IsWideCharset(const QString &name);
};
