#pragma once

#include "common/WinTypes.h"
#include "store/PaperText.h"
#include "store/codec/PaperCharset.h"

#include <QByteArray>
#include <QString>

#include <optional>

class CFileSet;
class CTextCodeConverter;

// What reading a paper for the editor gives.
struct LoadedPaper
{
    bool opened = false;   // false: the file could not be read
    bool tooLarge = false; // more than a paper may hold: left unread
    bool isText = false;   // false: data, shown elsewhere or refused
    bool isTxt = false;  // a ".txt" paper
    int charCount = 0;   // ".txt" papers: characters of the text
    QString text;        // the title line, CR LF, and the paper's text
};

// Reading papers in their own character code: the main frame's reader, with
// the frame members it keeps (the open paper's code and line ends, and the
// code forced for the next load of one path). The frame holds it as a base
// or a member; the state is what the frame's members were.
class PaperLoader
{
public:
    PaperLoader(CFileSet &files, CTextCodeConverter &converter);

    // Reads path (title: its name without extension; ext: lower case with
    // the dot) as every road reads a paper (PaperCharset::Read), in the code
    // forced for it where one is: puts the title line above the text,
    // records the line ends, notes the forms it held, and shows the "[[" "]]"
    // of a ".txt" paper as marks unless it holds brackets of its own. A
    // paper whose zero bytes show as their marks is shown only
    // (CFileSet::IsShownOnly). A file of more than kLargestPaperBytes is
    // too large, decided from its size before a byte is read.
    LoadedPaper LoadPaperText(const QString &path, const QString &title, const QString &ext);
    // A paper's bytes read as opening reads them (PaperCharset::Read): in
    // ChosenCharset, else in the code decided for it; nullopt for data. For
    // the roads that read a paper besides opening.
    std::optional<PaperCharset::Reading> ReadPaper(const QString &path, const QByteArray &bytes) const;
    // The code chosen for the paper at path: the one remembered for it (the
    // code the window read it in), else for a ".txt" paper the code the
    // setting opens those in (GetTextOpenCharset); empty for none.
    QString ChosenCharset(const QString &path) const;

    // The code of a file, or of text when one is given: its "CHARSET="
    // declaration, the code remembered for the path, or detection.
    void GetFileCharset(const QString &path, QString &name, const QString &text = QString());
    // The code of a paper's bytes as every road decides it (PaperCharset),
    // with the paper set's default code where nothing is found.
    BOOL DetectCharset(const QByteArray &bytes, QString &name);
    // The code opening a ".txt" paper forces: the default code when
    // m_nTextOpenCharset is 0, else none.
    void GetTextOpenCharset(QString &name) const;
    // How the open paper is written back.
    PaperFormat OpenFormat() const { return {m_strLineEnd, m_bOpenBom, m_bOwnBrackets, m_bTitleInFile, m_heldForms}; }
    // The open paper is laid out as a new paper is: CR LF, no signature,
    // no brackets or forms of its own.
    void ForgetOpenFormat();

    static BOOL IsSameCharsetFamily(const QString &a, const QString &b);
    // Whether a code name can be a paper's code.
    static BOOL IsSupportedCharset(const QString &name);
    static void MakeSafeFileName(QString &text) { PaperText::MakeSafeFileName(text); }

    QString m_strOpenCharset;
    QString m_strLineEnd = QStringLiteral("\r\n");
    bool m_bOpenBom = false; // the open paper began with a UTF-8 signature
    bool m_bOwnBrackets = false; // PaperFormat::ownBrackets of the open paper
    bool m_bTitleInFile = false; // PaperFormat::titleInFile of the open paper
    HeldForms m_heldForms;       // PaperFormat::held of the open paper
    QString m_strForcedCharset;
    QString m_strForcedPath;
    int m_bForcedReload = 0;
    int m_nTextOpenCharset = 1;

private:
    // The code forced for path: the pair's, else for a ".txt" paper the
    // setting's (GetTextOpenCharset); empty for none.
    QString ForcedCharset(const QString &path, const QString &ext) const;
    // After text was read at path in code: the open paper's code, the forced
    // pair kept or cleared, and the code remembered for path.
    void SettleCharset(const QString &path, const QString &ext, QString code);
    QString DefaultCharset() const;
    QString TitleLine(const QString &path, const QString &title, bool isTxt) const;

    CFileSet &m_files;
    CTextCodeConverter &m_converter;
};
