#pragma once

#include "common/WinTypes.h"
#include "store/PaperText.h"

#include <QByteArray>
#include <QString>

#include <optional>

class CFileSet;
class CTextCodeConverter;

// What reading a paper for the editor gives.
struct LoadedPaper
{
    bool opened = false; // false: the file could not be read
    bool isText = false; // false: data, shown elsewhere or refused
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
    // the dot): puts the title line above the text, tells text from data,
    // records the line ends, chooses the code and decodes, notes the forms it
    // held, and shows the "[[" "]]" of a ".txt" paper as marks unless it
    // holds brackets of its own. UTF-16 papers are read through their
    // byte-order mark.
    LoadedPaper LoadPaperText(const QString &path, const QString &title, const QString &ext);

    // The code of a file, or of text when one is given: its "CHARSET="
    // declaration, the code remembered for the path, or detection.
    void GetFileCharset(const QString &path, QString &name, const QString &text = QString());
    // The code of a paper's bytes as every road decides it (PaperCharset),
    // with the paper set's default code where nothing is found.
    BOOL DetectCharset(const QByteArray &bytes, QString &name);
    // reading: as PaperCharset::Decide's.
    QString DecideCharset(const QString &path, const QByteArray &bytes, QString *reading = nullptr) const;
    // The code opening a ".txt" paper forces: the default code when
    // m_nTextOpenCharset is 0, else none.
    void GetTextOpenCharset(QString &name) const;
    // How the open paper is written back.
    PaperFormat OpenFormat() const { return {m_strLineEnd, m_bOpenBom, m_bOwnBrackets, m_heldForms}; }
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
    HeldForms m_heldForms;       // PaperFormat::held of the open paper
    QString m_strForcedCharset;
    QString m_strForcedPath;
    int m_bForcedReload = 0;
    int m_nTextOpenCharset = 1;

private:
    // The code of the paper, with the forced code's bookkeeping; fixed is
    // the code a byte-order mark names. reading, when given, receives the
    // bytes read in the code where the decision read them.
    QString ChooseCharset(const QString &path, const QString &ext, const QByteArray &bytes, const QString &fixed,
                          std::optional<QString> *reading);
    QString TitleLine(const QString &path, const QString &title, bool isTxt) const;

    CFileSet &m_files;
    CTextCodeConverter &m_converter;
};
