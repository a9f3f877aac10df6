#pragma once

#include "store/FindPattern.h"
#include "store/codec/CTextCodeConverter.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

#include <atomic>
#include <functional>

struct FILEDATA;

// One row of the batch search's result list: a paper with hits, or one hit
// under it.
struct FINDDATA
{
    enum Kind { PaperRow = 2, HitRow = 3 };
    int nKind = PaperRow;
    QString pszSubBox; // paper rows: the sub-box path below the searched box, "/" between titles
    QString pszText;   // paper rows: the paper's full path; hit rows: the excerpt
    int nHitNo = 0;    // hit rows: the hit's number in its paper, from 1
    int nLine = 0;     // hit rows: the hit's line, from 0 (a title line may come first)
};
Q_DECLARE_METATYPE(FINDDATA)

// Searching one paper from disk, as the batch search and the continuation
// of find next and previous read papers: the text test, the paper's own
// code, the title line, the hits and the title test. Works on its own
// copies; each worker thread holds its own.
class PaperSearch
{
public:
    // At most this much of a paper is read.
    static constexpr qsizetype kMaxBytes = 1000000;

    PaperSearch(const QString &pattern, FindOptions options, const QString &defaultCharset);

    // The paper the window read at path, in charset: it is read in that code
    // here too, as the window shows it.
    void RememberCharset(const QString &path, const QString &charset);
    // The code ".txt" papers open in; empty: the code decided for each.
    void SetTextCharset(const QString &charset) { m_strTextCharset = charset; }

    // The rows of one paper entry (title, extension, path as the folder scan
    // gives them): its paper row and hit rows, or its paper row alone when
    // only its title holds the text, or nothing. hits counts its hits (one
    // for a title). sourceMode searches HTML papers as their source.
    QList<FINDDATA> SearchPaper(const FILEDATA &entry, const QString &subBox, bool sourceMode, int &hits,
                                const std::atomic<bool> *stop = nullptr);

    // Whether the continuation of find next and previous opens the paper:
    // its file name holds the text, or its text does (in HTML mode not
    // inside markup). charset is the code the frame chose for the file;
    // empty leaves it to detection.
    bool FileContains(const QString &path, bool htmlMode, const QString &charset);

    // Papers never read for their text: the viewer's kinds and these
    // extensions; only their titles are searched.
    static bool IsUnreadExt(const QString &ext);
    // The text of the bytes of the paper at path as every road reads a paper
    // (PaperCharset::Read): in charset where one is given (the code chosen
    // for it), else in the code remembered for path here, else for a
    // ".txt" paper in the text code set here, else in the code decided for
    // it. nullopt for data, which is searched by its name alone.
    std::optional<QString> Decode(const QByteArray &bytes, const QString &charset, const QString &path);
    // A paper's first bytes (at most kMaxBytes); nullopt when the file
    // cannot be read.
    static std::optional<QByteArray> ReadBytes(const QString &path, qsizetype maxBytes = kMaxBytes);
    // The title line the batch search puts above a paper's text: empty for
    // an untitled paper or one whose first line is its name already.
    static QString TitleLine(const QString &name, const QString &text);

private:
    FindPattern m_pattern;
    FindPattern m_titlePattern; // the text as plain text, for titles and file names
    CTextCodeConverter m_converter;
    QString m_strDefaultCharset;
    QString m_strRememberedPath;
    QString m_strRememberedCharset;
    QString m_strTextCharset;
};
