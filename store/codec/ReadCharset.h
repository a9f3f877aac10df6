#pragma once

#include <QByteArray>
#include <QString>

// "unicode" or "unicodefffe" for bytes that begin with a UTF-16 byte-order
// mark; empty for others.
QString ByteOrderMarkCharset(const QByteArray &bytes);
