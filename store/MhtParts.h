#pragma once

#include <QByteArray>

#include <optional>

// An MHT paper cut around its HTML part, so that the page the browser hands
// back after editing can be put into the same archive again. Everything is
// kept as the file's own bytes: only the HTML part's body is ever replaced,
// the other parts (pictures, style sheets) are never decoded or re-encoded.
class MhtParts
{
public:
    // From the start of the file up to and including the delimiter that
    // opens the HTML part, without its line break.
    QByteArray head;
    // The HTML part's header lines up to "Content-Location" (with the line
    // break before it), or all of them when "Content-Location" is not the
    // last header line.
    QByteArray typeBlock;
    // The "Content-Location" line without its line break; empty when
    // typeBlock holds every header line.
    QByteArray location;
    // From the delimiter that follows the HTML part to the end of the file.
    QByteArray tail;
    // The file's line break, taken from the delimiter line.
    QByteArray eol = "\r\n";

    bool isEmpty() const { return head.isEmpty(); }
    void clear() { *this = MhtParts(); }

    // Cuts the file's bytes; nothing when the file has no boundary of 1 to 98
    // characters in double quotes or no part of type text/html.
    static std::optional<MhtParts> split(const QByteArray &file);

    // The whole file with html (the page in the paper's code) as the body of
    // the HTML part, transfer-encoded as the part's headers declare, so that
    // a quoted-printable or base64 part stays readable.
    QByteArray rebuild(const QByteArray &html) const;

    // The part's Content-Transfer-Encoding in lower case; empty when none.
    QByteArray transferEncoding() const;

    // The value of the first boundary="..." parameter; empty when none.
    static QByteArray declaredBoundary(const QByteArray &file);
    // Whether the closing delimiter "--boundary--" is missing from the file.
    static bool lacksClosingDelimiter(const QByteArray &file, const QByteArray &boundary);
    // The file with "--" put right after the last delimiter line "--boundary",
    // which makes it the closing delimiter. Nothing when there is no such
    // line (a boundary value that occurs only in the header is never touched).
    static std::optional<QByteArray> closeLastDelimiter(const QByteArray &file, const QByteArray &boundary);

    static QByteArray encodeQuotedPrintable(const QByteArray &data, const QByteArray &eol);
    static QByteArray encodeBase64Lines(const QByteArray &data, const QByteArray &eol);
};
