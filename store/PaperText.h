#pragma once

#include "store/codec/HeldForms.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

class CTextCodeConverter;

// How a paper's text was laid out on disk, so that saving writes it back the
// same way: its line-end string, whether it began with a UTF-8 signature,
// whether it held the editor's highlight brackets itself, and the forms its
// code has more than one of that it held.
struct PaperFormat
{
    QString lineEnd = QStringLiteral("\r\n");
    bool bom = false;
    // A ".txt" paper whose text (the title line of its name included) held
    // ｢ or ｣ when it was read: "[[" "]]" and the two brackets could not both
    // stand for its marks, so none of them does and each character is
    // written back as itself.
    bool ownBrackets = false;
    // A ".txt" paper whose file began with its own name: that line was the
    // file's, shown as its heading, and is written back with the text as
    // the option that keeps headings in files would.
    bool titleInFile = false;
    // Written in the paper's own code only: another takes its own forms.
    HeldForms held;
};

// The pure text work of reading and writing papers: line ends, the "[[" "]]"
// markers, safe file names and the bytes a save writes (the text test is
// the reading's, PaperCharset::IsTextContent). Everything works on copies,
// so the loader threads may use it too.
class PaperText
{
public:
    // Highlight marks as the editor shows them.
    static constexpr char16_t kOpenMarker = 0xff62;  // ｢
    static constexpr char16_t kCloseMarker = 0xff63; // ｣

    // "\r\n", "\n" or "\r", by the first ten line ends.
    static QString LineEndStyle(QByteArrayView bytes);
    static QString LineEndStyle(QStringView text);
    // Text without any CR LF gets CR LF for every lone LF (except one in the
    // very first place) and every lone CR; text with one is left alone.
    static QByteArray WithCrLf(QByteArray bytes);
    static QString WithCrLf(QString text);

    // Every line break of text (LF, CR or CR LF) as CR LF: text from other
    // programs (the clipboard, a drop, the web engine's page) as the editor
    // and the save hold it.
    static QString ToCrLf(QStringView text);

    // Whether a ".txt" paper's text as read holds ｢ or ｣ of its own
    // (PaperFormat::ownBrackets).
    static bool HoldsMarkers(QStringView text);
    // "[[" ... "]]" spans of a ".txt" paper as ｢ ... ｣, walked once with at
    // most one open span.
    static QString BracketsToMarkers(QString text);
    // The marks as a paper of ext keeps them on disk: "[[" "]]" in ".txt"
    // papers, unless the paper holds brackets of its own; every other paper
    // keeps them as they are.
    static QString MarkersForSave(QString text, const QString &ext, const PaperFormat &format = {});
    // The ｢ ... ｣ pairs of the editor text: each ｢ with the next ｣ after it.
    static QList<std::pair<int, int>> FindMarkerPairs(QStringView text);
    // The file links of a paper's text (FileLinks).
    static int CountFileLinks(QStringView text);

    // A heading made a file name: the characters a file name cannot hold
    // become their full-width forms, tabs four blanks, line breaks nothing.
    static void MakeSafeFileName(QString &text);
    // The title line shown for a file name: the full-width forms back.
    static QString TitleFromFileName(QString name);

    // The bytes a save writes: the text in charset with the paper's line
    // ends, signature and held forms; nullopt when non-empty text converts
    // to nothing or charset lacks a character of the text (unheld, when
    // given, then takes the text with the paper's line ends). A text that is
    // the caller's alone (moved in) gets its line ends in place: a paper of
    // many megabytes is not held twice.
    static std::optional<QByteArray> Encode(CTextCodeConverter &converter, QString text, const QString &charset,
                                            const PaperFormat &format, QString *unheld = nullptr);

};
