#pragma once

#include <QByteArray>
#include <QString>

// The frame's code converter and the codes of the open paper.
class IBrowserCodes
{
public:
    virtual ~IBrowserCodes() = default;

    // Conversions through the frame's code converter: characters the code
    // lacks become "?"; false when no code serves the name.
    virtual bool EncodeText(const QString &charset, QStringView text, QByteArray &out) = 0;
    virtual bool DecodeText(const QString &charset, const QByteArray &bytes, QString &out) = 0;
    // The open paper's code, empty when none is known.
    virtual QString OpenCharset() = 0;
    // The code a save without a forced code uses: the one remembered for the
    // last paper read or written, else the default code.
    virtual QString CurrentCharset() = 0;
    virtual QString DefaultCharset() = 0;
};
