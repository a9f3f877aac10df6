#pragma once

#include <QString>

#include <functional>

// Finding text in the page the browser shows: what the find dialog needs of
// the browser, answered asynchronously, as the web engine answers. Each
// search covers the whole page and selects what it finds; a search asked
// while the page loads is kept (one at a time, the later one replacing the
// earlier), answered found at once, and run when the page has loaded.
class IPageFind
{
public:
    using Done = std::function<void(bool found)>;

    virtual ~IPageFind() = default;

    // The next occurrence after the selection (from its start with keep,
    // so that the selected occurrence is found again), or after the caret.
    virtual void FindNext(const QString &text, bool keep, Done done) = 0;
    // The previous occurrence before the selection (before its end with
    // keep), or from the end of the page when nothing is selected.
    virtual void FindPrevious(const QString &text, bool keep, Done done) = 0;
    // The n-th occurrence from the top; n 0 puts the caret at the top.
    virtual void SelectOccurrence(const QString &text, int n, Done done) = 0;
    // The selected text (or its HTML) without white space at either end.
    virtual void GetSelectionText(bool html, std::function<void(const QString &text)> done) = 0;
    // Replaces the selected text and selects the new text; false when
    // nothing was selected.
    virtual void ReplaceSelection(const QString &text, Done done) = 0;
    virtual bool IsLoading() const = 0;
};
