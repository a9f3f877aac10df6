#pragma once

#include "common/WinTypes.h"
#include "store/codec/CodeNames.h"
#include "store/codec/HeldForms.h"
#include "store/codec/StrayBytes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// How one program's converter behaves. The main program, the capture
// station, the print tool and the link converter each grew their own build of
// the converter; they are one converter here, told apart by these options.
struct CodecOptions
{
    // Which corrections follow the platform detector's answer.
    enum class Corrections {
        Main,          // "ibm850"/"dos" to the vote, name fixes, lower case
        PrintTool,     // Shift_JIS and DOS answers to the vote, checked again on the plain text
        LinkConverter, // Shift_JIS and DOS answers to the vote of the first hundred offsets
    };
    // How a code name is read from a "CHARSET" declaration.
    enum class Declaration {
        Main,    // "CHARSET=" only, lower-cased
        Older,   // "CHARSET:" before "CHARSET=", kept in upper case
        Capture, // "CHARSET=" only, kept in upper case, never detected
    };

    bool ownScan = true;         // the byte scan runs before the platform detector
    int repeatShortText = 0;     // shorter texts are repeated up to this length for the detector
    Corrections corrections = Corrections::Main;
    Declaration declaration = Declaration::Main;
    bool readDebugKeys = true;   // Debug/ATLCharsetInfo shows the detection details
    CodeNames::DefaultTable defaultTable = CodeNames::DefaultTable::Main;
    int defaultIndex = 2;        // Setting/DefaultCharset when it is not set
    bool resolveAscii = true;    // "ascii" as well as "us-ascii" becomes the default code
    bool blankForNoBreakSpace = true; // U+00A0 is written as a blank where the code cannot hold it

    static CodecOptions mainProgram() { return {}; }
    static CodecOptions captureStation();
    static CodecOptions printTool();
    static CodecOptions linkConverter();
};

// Detects the character code of bytes and converts between the bytes of a
// named code and UTF-16. Detection first scans the bytes itself (byte-order
// marks, ISO-2022-JP escapes, 7-bit text, scores for UTF-8, Shift_JIS and
// EUC-JP) and asks the platform detector only when that decides nothing.
class CTextCodeConverter
{
public:
    // Code types of the byte scans.
    enum CodeType : int {
        CodeNone = 0,
        CodeAscii = 1,
        CodeJisNew = 2, // ESC $ B
        CodeJisOld = 3, // ESC $ @
        CodeJisNec = 4, // ESC K
        CodeSjis = 5,
        CodeEuc = 6,
        CodeEucOrSjis = 7,
        CodeUtf16LE = 8,
        CodeUtf16BE = 9,
        CodeUtf8 = 10,
    };

    // 0 to 32767, as rand() gives them.
    using RandomSource = std::function<int()>;
    // The platform detector's answer for bytes: its name of the code, empty
    // for none, nullopt when it could not run.
    using PlatformDetector = std::function<std::optional<QByteArray>(QByteArrayView)>;
    // Shows a detection detail or error to the user (warning: the error icon).
    using Notifier = std::function<void(const QString &text, bool warning)>;

    explicit CTextCodeConverter(const CodecOptions &options = CodecOptions::mainProgram());
    virtual ~CTextCodeConverter();

    const CodecOptions &options() const { return m_options; }
    void SetRandomSource(RandomSource source);
    void SetPlatformDetector(PlatformDetector detector);
    void SetNotifier(Notifier notifier);

    // --- Detection ---------------------------------------------------------
    int DetectCodeType(QByteArrayView bytes);
    static void GetCodeTypeName(int type, QString &name);
    // TRUE with a code name; FALSE for empty bytes (name untouched) or when
    // the platform detector fails or proposes nothing (name empty). Where
    // the own scan runs, an answer the bytes are not valid in (the scan's
    // Japanese codes' or the platform detector's) counts as nothing, and
    // bytes that are nearly UTF-8, Shift_JIS, EUC-JP or ISO-2022-JP (they
    // read in it but for a few strays) are that code unless the platform
    // detector named a code of more than one byte a character that reads
    // them cleanly. reading, when given, receives the bytes read in the code
    // answered where that check read them (ConvertToUnicode's reading, the
    // strays of nearly Japanese marked), else nullopt.
    BOOL DetectCharset(const QByteArray &bytes, QString &name, std::optional<QString> *reading = nullptr);
    // Whether the bytes are valid in the named code: its reading
    // (ConvertToUnicode's) meets no byte that is no character of it; for
    // UTF-8 the byte scan tells it without a reading.
    static bool ReadsWithoutError(QStringView name, QByteArrayView bytes);
    // ConvertToUnicode's reading of the bytes, only where it is without an
    // error; nullopt for bytes not valid in the code and for a code no
    // converter serves. A clean reading writes back as the same bytes with
    // the forms it held (FindHeldForms), but for ISO-2022-JP's escapes
    // where the writing would not put them.
    std::optional<QString> ReadCleanly(const QString &name, const QByteArray &bytes);
    // The code of bytes that nothing told: UTF-8 when they are UTF-8, else
    // Shift_JIS, the Japanese default, when it reads them, else iso-8859-1,
    // which reads every byte and writes it back as it was.
    static QString FallbackCharset(QByteArrayView bytes);
    // The sampled vote. A vote that ends undecided between EUC-JP and
    // Shift_JIS answers a real code, never the undecided type's name: the one
    // of the two that reads the bytes without an error; when both do, the
    // default code if it is one of them, else EUC-JP; when neither does, the
    // default code.
    BOOL DetectCharsetBySampling(const QByteArray &bytes, QString &name);
    static int ClassifyBytes(QByteArrayView bytes);
    // The code an HTML or MHT file declares ("charset="), else its detected
    // code; FALSE for other extensions and for text without a declaration.
    BOOL DetectHtmlFileCharset(const QString &path, const QByteArray &bytes, QString &name);
    // The declaration alone: nullopt where DetectHtmlFileCharset answers
    // FALSE, empty where the declared code is none of ours.
    static std::optional<QString> DeclaredHtmlCharset(const QString &path, const QByteArray &bytes);
    static bool IsCharsetSupported(const QString &name);

    // Steps of the byte scan; each answers 1 or 0 and leaves its flags and
    // score in the fields.
    int CheckBom(QByteArrayView bytes);
    static int HasJisEscape(QByteArrayView bytes);
    static int IsAsciiText(QByteArrayView bytes);
    int ScoreUtf8(QByteArrayView bytes);
    int ScoreSjis(QByteArrayView bytes);
    int ScoreEuc(QByteArrayView bytes);

    // The code a "CHARSET" declaration in text names, read in this build's
    // way (the value after the key, cleaned); empty when there is none.
    QString ReadDeclaredCharset(QStringView text, bool mht) const;
    // The older programs' file-code reader, which the capture station keeps
    // for its phrase file: the declared code of the bytes (read from path
    // when none are given), and with the older declaration rule the
    // detected code where nothing is declared. The print tool and the link
    // converter read a paper as the main program does (PaperCharset).
    void GetFileCharset(const QString &path, QString &name, QByteArray bytes = {});

    // --- Conversion --------------------------------------------------------
    // Characters the code lacks become "?"; the mark of a stray byte
    // (StrayBytes) becomes its byte, in every code but UTF-16, whose units
    // are written as they are. complete, when given, tells whether every
    // character was written as itself and the bytes read as the text again
    // (a mark's byte may join the character beside it). held, when given and
    // of this code, writes characters and escapes in the forms a paper's file
    // held them in. False (out empty) only when no code serves the name.
    bool ConvertToCharset(const QString &name, QStringView text, QByteArray &out, bool *complete = nullptr,
                          const HeldForms *held = nullptr);
    // Bytes up to the first zero byte (UTF-16: all of them, read through
    // their byte-order mark). A byte that is no character reads as strays
    // says: U+FFFD, or its mark for a paper's text, which writes back as the
    // byte. False when no code serves the name; out is then left as it was.
    bool ConvertToUnicode(const QString &name, const QByteArray &bytes, QString &out,
                          StrayRead strays = StrayRead::Replace);
    // What a paper's bytes in the named code held in forms the code does
    // not write (HeldForms), found from its reading text.
    static HeldForms FindHeldForms(const QString &name, QByteArrayView bytes, QStringView text);
    void GetDefaultCharset(QString &name) const;
    // "us-ascii" (and in most builds "ascii"), any case, becomes the default
    // code; TRUE when it was replaced.
    BOOL ResolveAsciiCharset(QString &name) const;
    static QByteArray SjisToEuc(const QByteArray &sjis);
    static int IsLeadByte(BYTE byte);
    static int IsKanaByte(BYTE byte);
    // Two per UTF-16 unit before the first NUL: the text's size as UTF-16.
    static int GetAnsiByteLength(QStringView text);
    static int GetMbcsByteLength(const QByteArray &bytes);

    // The fields the last scan left.
    bool utf8Signature() const { return m_bUtf8Signature; }
    bool utf16LittleEndianMark() const { return m_bUtf16LE; }
    bool utf16BigEndianMark() const { return m_bUtf16BE; }
    int sjisScore() const { return m_nSjisScore; }
    int eucScore() const { return m_nEucScore; }
    int utf8Score() const { return m_nUtf8Score; }

private:
    // The reading of a code that is no automatic choice (UTF-16: all the
    // bytes, others up to the first zero byte); nullopt where no code serves
    // the name, or for Fail on a stray.
    static std::optional<QString> Read(const QString &name, QByteArrayView bytes, StrayRead strays,
                                       StrayTally *tally = nullptr);
    // The code of bytes that are nearly Japanese (or UTF-8), with its reading
    // in reading; empty for none.
    static QString NearlyJapaneseCharset(QByteArrayView bytes, std::optional<QString> *reading);
    static bool IsSingleByteCode(const QString &name);
    QString detectByPlatform(const QByteArray &bytes, bool *ok, std::optional<QString> *reading);
    QString correctPlatformAnswer(QString name, const QByteArray &original, const QByteArray &seen);
    QString voteFirstHundred(QByteArrayView bytes) const;
    QString decideEucOrSjis(QByteArrayView bytes) const;
    // The scan's choice between the Japanese codes for bytes that are no
    // UTF-8 although UTF-8 scored highest; CodeNone when neither reads them.
    int JapaneseCodeType(QByteArrayView bytes) const;
    void showDetails(const QString &webName);

    int m_bUtf8Signature = 0;
    int m_bUtf16LE = 0;
    int m_bUtf16BE = 0;
    int m_nSjisScore = 0;
    int m_nEucScore = 0;
    int m_nUtf8Score = 0;
    int m_nDetailDisplay = 0;

    CodecOptions m_options;
    RandomSource m_random;
    PlatformDetector m_detector;
    Notifier m_notifier;
};
