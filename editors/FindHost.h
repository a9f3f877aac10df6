#pragma once

#include <QString>

class CEditEx;
class CFileSet;
class CFolderSet;
class FindPattern;
class IPageFind;
class QWidget;

// What the find dialog asks of the main frame: its window, the paper views,
// the papers and boxes, and the frame's own steps (views, opening, box
// switching, the search-highlight word). The frame answers through a small
// adapter; tests pass a fake.
class FindHost
{
public:
    virtual ~FindHost() = default;

    // The frame's window: the dialog's owner and the parent of prompts.
    virtual QWidget *Window() = 0;
    virtual CEditEx *Editor() = 0;
    // The main browser's in-page find; null while no page is shown.
    virtual IPageFind *PageFinder() = 0;
    virtual CFileSet &Papers() = 0;
    virtual CFolderSet &Boxes() = 0;

    // 0 page, 1 page edited in the browser, 2 source in the editor.
    virtual int GetViewMode() = 0;
    virtual void SetViewMode(int mode) = 0;
    // The view the next paper opens in; -1 for the one remembered for it.
    virtual void SetNextViewMode(int mode) = 0;
    virtual void FocusPaperView() = 0;
    // Leaves the link list for the paper list (and the new paper), when on.
    virtual void LeaveLinkBoxMode() = 0;
    virtual bool OpenPaper(int index) = 0;
    virtual bool OpenPath(const QString &path) = 0;
    // Makes another box the current one, as the box commands do.
    virtual void SelectBox(int box) = 0;
    virtual void PlaySound(const QString &name) = 0;
    // The frame's search-highlight word, which the editor paints; an empty
    // pattern clears it.
    virtual void SetFindHighlight(const FindPattern &pattern, bool dateRange) = 0;
    // The code chosen for the paper at path (PaperLoader::ChosenCharset:
    // the one the window read it in, or the code the setting opens ".txt"
    // papers in); empty for none, and the paper is read in the code every
    // road decides for it (PaperSearch::Decode).
    virtual QString FileCharset(const QString &path) = 0;
    // The code the setting opens ".txt" papers in; empty where they are
    // read in the code decided for each.
    virtual QString TextOpenCharset() = 0;
    // Writes the page the browser shows into the open paper at once.
    virtual bool SaveBrowserPage() = 0;
};
