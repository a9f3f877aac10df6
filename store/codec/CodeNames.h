#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// The vocabulary of character-code names: which iconv code serves a name,
// the tables of default codes chosen by Setting/DefaultCharset, the names
// shown to the user, and the names under which the platform detector's
// answers are passed on.
class CodeNames
{
public:
    // The default-code tables of the programs: the main program's, the
    // capture station's ("big-5" at 5), and the older one of the print tool
    // and the link converter ("shift-jis" at 0 and outside 1..9, "euc" at 1).
    enum class DefaultTable { Main, Capture, Older };

    // How a name is carried out by iconv. UTF-16 is written with its
    // byte-order mark and read through it.
    struct Code
    {
        QByteArray iconv;       // empty when no iconv code serves the name
        bool utf16 = false;     // "unicode" (LE) or "unicodefffe" (BE)
        bool bigEndian = false; // with utf16
        bool autodetect = false; // "_autodetect_all": decoded by detection
        bool eucJp = false;     // EUC-JP
        bool isoJis = false;    // ISO-2022-JP, carried over EUC-JP by escape sequences
    };

    // Names compare without regard to case. Names outside the table go to
    // iconv as they are, when iconv knows them.
    static Code code(QStringView name);
    static bool isKnown(QStringView name) { return !code(name).iconv.isEmpty(); }
    // "shift-jis" or "shift_jis", in any case.
    static bool isShiftJis(QStringView name);
    // UTF-8 itself, not the automatic choice that may decode as it.
    static bool isUtf8(QStringView name);

    static QString defaultName(int index, DefaultTable table);
    // The window title's name for a code; other names are shown unchanged.
    static QString displayName(const QString &name);

    // The web name of an answer of the platform detector (uchardet), as the
    // rest of the program speaks it; empty when no code of ours serves it.
    static QString fromDetector(const char *detectorName);
    // The Windows code page of a web name, for the detection details; 0 when
    // there is none.
    static int codePage(QStringView webName);
};
