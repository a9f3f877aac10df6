#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class CTextCodeConverter;

// One highlighted span: positions in the laid-out text, where a line break
// (CR LF, or a lone CR or LF) is one position; end exclusive.
struct HIGHLIGHTSPAN
{
    int start = 0;
    int end = 0;

    bool operator==(const HIGHLIGHTSPAN &) const = default;
};

// The text of a print file: the paper's text without its highlight marks
// (U+0001 opens a span, U+0002 closes it) and the spans they marked.
struct PrintText
{
    QString text;
    std::vector<HIGHLIGHTSPAN> spans;
    QString charset; // the code the bytes were read with

    // Cuts the marks out of text (up to its first NUL). A second opening
    // mark moves the open span's start; a closing mark with no span open
    // marks nothing.
    static PrintText FromMarkedText(QStringView marked);

    // Reads the bytes (up to the first zero byte; UTF-16 with its byte-order
    // mark whole) in the code the caller names; without one, in the code
    // the text's "CHARSET" line names (as converter reads it); else in the
    // code the main program reads the paper in (PaperCharset::Read, with
    // the main program's detection and default code). A named code that no
    // converter serves, or that reads the bytes as nothing, counts as none.
    // Stray bytes are U+FFFD.
    static PrintText FromBytes(CTextCodeConverter &converter, const QByteArray &bytes, const QString &charset);
};
