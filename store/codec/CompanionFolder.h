#pragma once

#include "store/codec/PaperCharset.h"

#include <QByteArray>
#include <QString>

#include <optional>

class CTextCodeConverter;

// A captured page's folder of pictures, "<title>.files" beside the page
// (".html" or ".htm"): never listed, marked on its page's row. It goes
// wherever its page goes, as one with it (the file operations carry it, see
// FileOps), and a page that takes another name leads its links into the
// folder of that name, so that its pictures still show.
class CompanionFolder
{
public:
    // "<folder>/<title>.files" for a page at path; empty for any other
    // paper.
    static QString Of(const QString &path);

    // The page's text with its links into oldTitle's folder led into
    // newTitle's, in both forms a page names it: as it is
    // ("<title>.files/", a link typed or made here) and percent-encoded, as
    // the capture station writes it; where the two forms are one, the new
    // name is written percent-encoded, which every link reads. A link whose
    // title only ends in oldTitle names another page's folder and stays.
    static QString WithLinks(QString text, const QString &oldTitle, const QString &newTitle);

    struct Led
    {
        QString text;     // the page's text with its links led
        QByteArray bytes; // that text in the page's code, as its file holds it
    };
    // The page's bytes, read as reading says, with their links led from
    // oldTitle's folder into newTitle's: written in the code they were read
    // in, with the forms of characters they held and their signature, so
    // that every other byte comes back as it was. nullopt for a page shown
    // only (its zero bytes are not written back) or that no code writes.
    static std::optional<Led> LeadLinks(CTextCodeConverter &converter, const QByteArray &bytes,
                                        const PaperCharset::Reading &reading, const QString &oldTitle,
                                        const QString &newTitle);

    // The page at path, which had oldTitle's name, leading its links into
    // its own folder now: read as the main program opens it, rewritten in
    // place with its last-write time and label kept, and left as it is
    // where it names no such link. The page is the file the program just
    // put there: never one a link in its place leads to, and written only
    // while its name is still the file read. False where it could not be
    // read or written.
    static bool LeadLinksOfPage(const QString &path, const QString &oldTitle);
};
