#pragma once

#include <QByteArray>
#include <QString>

// Text of the files the panes read that other programs or the maker write
// ("cmbox.txt", a paper's header lines): UTF-8 when the bytes are valid
// UTF-8, else the Windows programs' code page, CP932.
QString DecodeOutsideText(const QByteArray &bytes);
