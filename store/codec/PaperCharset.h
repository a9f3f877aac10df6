#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

class CTextCodeConverter;

// A paper's character code as every road that reads a paper decides it, in
// every program (the print tool and the link converter read a paper as the
// main program does), and the rules of the charset commands on the open
// paper: the names they show, which convert item is marked, and the
// rewriting of a paper's charset declarations.
class PaperCharset
{
public:
    // A paper's text as Read gives it.
    struct Reading
    {
        QString code; // the code it was read in
        QString text; // its bytes read in that code, strays marked
        bool signature = false; // UTF-8 with a signature, which is no character of the text
        // The bytes hold zero bytes the text test passes over, each shown as
        // its mark. Such a text is shown only: no save writes it back.
        bool zeros = false;
    };

    // A paper's bytes as every road that reads a paper reads them: opening,
    // the batch search and the continuation of find, the backup browser,
    // the slider's previews, the rewrite of the companion-folder links, the
    // reading for a code conversion, and the print tool's and the link
    // converter's reading of a paper. nullopt for data (IsTextContent),
    // which no road reads as text; UTF-16 with its byte-order mark is text.
    // Read in chosen (the code the user chose, or the one the open paper was
    // read in), unless a byte-order mark names the code, else in Decide's;
    // a chosen code no converter serves gives way to defaultCharset, and
    // that to UTF-8. Zero bytes the text test
    // passes over (in the last two bytes, after a lead byte) are read as
    // their marks (Reading::zeros), the code decided or tried on the bytes
    // without them.
    static std::optional<Reading> Read(CTextCodeConverter &converter, const QString &path, const QByteArray &bytes,
                                       const QString &defaultCharset, const QString &chosen = {});

    // The code a paper's bytes are read in where nothing was chosen; lower
    // case. A byte-order mark names UTF-16 ("unicode", "unicodefffe"), all
    // of whose bytes it reads. Else the first of these that reads the bytes
    // without an error: the code an HTML or MHT file at path declares,
    // detection ("ascii" becomes the setting's code), defaultCharset, and
    // the code of bytes nothing told (UTF-8, Shift_JIS, else iso-8859-1,
    // which reads every byte). So a paper never shows a character for bytes
    // it could not read, and what is typed into it saves. reading, when
    // given, receives the bytes read in that code, as ConvertToUnicode
    // reads them with the strays marked.
    static QString Decide(CTextCodeConverter &converter, const QString &path, const QByteArray &bytes,
                          const QString &defaultCharset, QString *reading = nullptr);

    // The other programs' reading of a file, as the main program reads a
    // paper. What they read of its bytes: whole where a UTF-16 byte-order
    // mark starts them, else up to the first zero byte.
    static QByteArray ReadablePart(const QByteArray &bytes);
    // Those bytes read with the main program's converter and default code,
    // in chosen where it is given (path: its declaration).
    static Reading ReadAsMainProgram(const QByteArray &readable, const QString &path, const QString &chosen = {});
    // "unicode" or "unicodefffe" for bytes that begin with a UTF-16
    // byte-order mark; empty for others.
    static QString ByteOrderMarkCharset(const QByteArray &bytes);

    // False when a zero byte is followed by a non-zero one (data, or UTF-16
    // without a byte-order mark); CP932 lead bytes take their next byte with
    // them, and the last two bytes are not looked at. A zero byte passed
    // over is read as its mark (Read).
    static bool IsTextContent(QByteArrayView bytes);

    // "shift-jis" → "Shift-JIS", "euc-jp" → "EUC-JP", "utf-8" → "UTF-8";
    // other names as they are.
    static QString DisplayName(const QString &code);
    // Why text cannot be saved in charset: the marks of stray bytes that
    // would not read back as themselves there (written as their bytes, they
    // join the characters beside them or read as characters), else the
    // characters the code lacks.
    static QString CannotHoldMessage(CTextCodeConverter &converter, const QString &text, const QString &charset);
    // Why a paper is not converted into charset: the next opening would not
    // read it in that code with the marks of text as they stand.
    static QString NotOpenedMessage(const QString &text, const QString &charset);
    // Whether bytes written in charset, laid out as opening lays bytes out
    // (PaperText::WithCrLf), show at the paper's next opening what charset's
    // own reading of them shows, their stray bytes marked: read in forced
    // where opening forces a code on path, else in the code Decide takes
    // (with defaultCharset).
    static bool OpensAsWritten(CTextCodeConverter &converter, const QString &path, const QByteArray &laidOut,
                               const QString &charset, const QString &defaultCharset, const QString &forced);
    // Whether the two names are one code, so that a mark read in one is a
    // stray byte of the other (a mark of another code's byte, written as
    // that byte, reads back as a character or as another stray).
    static bool IsSameCode(const QString &a, const QString &b);
    // The character a mark of another code's stray byte becomes in a paper
    // of charset: U+FFFD where the code holds it, else 〓 (GETA MARK, in the
    // Japanese codes), else "?".
    static QChar MarkStandIn(CTextCodeConverter &converter, const QString &charset);
    // Text from elsewhere (another program, a file, a capture) as a text
    // paper takes it: each NUL as standIn, the paper's MarkStandIn (written
    // as a zero byte, it would make the file one its next opening shows
    // only, or takes for data), and so each lone surrogate unless
    // keepMarks: no mark comes in with it.
    static QString ForeignText(QString text, QChar standIn, bool keepMarks = false);
    // A page's text as it is written: each NUL as U+FFFD (a reference where
    // the page's code lacks it), which is what a browser reads in a tag or
    // a value; a zero byte would make the file data to its next opening.
    static QString PageText(QString page);
    // Whether the convert item of itemCode shows its mark for a paper
    // remembered in remembered; "_autodetect_all" is marked when no other
    // item is.
    static bool IsItemMarked(const QString &itemCode, const QString &remembered);
    // Every "charset=" value (any case) from the first on replaced by
    // target, until the head ends (the first "</head>", or a "<body" after
    // the last rewrite).
    static QString RewriteDeclarations(QString text, const QString &target);
};
