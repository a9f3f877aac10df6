#pragma once

#include <QString>

// Papers and boxes as the web view reaches them: the open paper, opening
// a path, new papers and the extension classes.
class IBrowserPapers
{
public:
    virtual ~IBrowserPapers() = default;

    // The open paper's full path; empty when no paper is open.
    virtual QString OpenPaperPath() = 0;
    virtual bool OpenPath(const QString &path, bool asNewBox) = 0;
    // Whether a box already holds path (its folder or one below it).
    virtual bool HasBoxFor(const QString &path) = 0;
    virtual void NewPaper(bool updateList, bool focus) = 0;
    // Opens the current paper again.
    virtual void ReopenPaper() = 0;
    virtual void TrackMhtEdit(bool add, const QString &path) = 0;
    // The paper set's extension classes (the extension with its dot): the
    // office kinds the browser holds open, and the HTML family (wide).
    virtual bool IsOfficeExt(const QString &ext) = 0;
    virtual bool IsHtmlExt(const QString &ext) = 0;
};
