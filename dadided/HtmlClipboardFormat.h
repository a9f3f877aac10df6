#pragma once

#include <QByteArray>
#include <QString>

class QMimeData;

// "HTML Format" as the Windows clipboard carried it, built from what an X11
// program offers: its text/html and the address of the page it came from
// (the browsers' source-address types). The header lines (Version,
// StartHTML, EndHTML, StartFragment, EndFragment, SourceURL) are followed by
// an html document whose fragment lies between the fragment marks; all of
// it in UTF-8.
namespace HtmlClipboardFormat {

// The address the data names as its source; empty when it names none.
QString SourceUrl(const QMimeData &mime);
// The bytes of "HTML Format" for the html and its source address.
QByteArray Build(const QString &html, const QString &sourceUrl);
// The "HTML Format" of the data; empty when it has no HTML or only an
// empty (or blank) HTML part.
QByteArray FromMime(const QMimeData &mime);

// Whether the data offers text or HTML (what a capture can take).
bool HasUsableFormat(const QMimeData &mime);

} // namespace HtmlClipboardFormat
