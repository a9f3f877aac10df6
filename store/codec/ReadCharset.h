#pragma once

#include <QByteArray>
#include <QString>

class CTextCodeConverter;

// The code that bytes are read with when a program only proposes one (a
// command-line code, a "CHARSET" line of the text, a detected code): the
// proposed code when a code serves it and it reads the bytes as text; else
// the detected code on the same terms; else the default code. text receives
// the bytes read in the chosen code (up to the first zero byte).
QString ChooseReadCharset(CTextCodeConverter &converter, const QString &proposed, const QByteArray &bytes,
                          QString &text);

// "unicode" or "unicodefffe" for bytes that begin with a UTF-16 byte-order
// mark; empty for others.
QString ByteOrderMarkCharset(const QByteArray &bytes);
