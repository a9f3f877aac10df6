#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The Western code of the programs ("iso-8859-1", "windows-1252"): CP1252 as
// iconv has it, with the five bytes it leaves undefined (81, 8D, 8F, 90, 9D)
// read as the C1 controls of the same value, as Windows reads them. Every
// byte is read, and the text writes back as the same bytes, so a paper no
// other code reads opens in this one and saves whole.
class Cp1252
{
public:
    static QString decode(QByteArrayView bytes);
    // A character the code lacks is written as "?" (a surrogate pair as one);
    // complete: as Iconv::encode's.
    static QByteArray encode(QStringView text, bool *complete = nullptr);
};
