#pragma once

#include "editors/IPageFind.h"

#include <QObject>
#include <QPointer>
#include <QString>

class CWebBrowser;

// In-page find of one browser, through the web bridge's scripts: the page's
// text is its text nodes in order, matched without regard to case, and
// every search covers the whole page. A search asked while the page loads
// waits for the page the program asked for (the pending find).
class PageFind : public QObject, public IPageFind
{
    Q_OBJECT

public:
    explicit PageFind(CWebBrowser *browser);

    void FindNext(const QString &text, bool keep, Done done) override;
    void FindPrevious(const QString &text, bool keep, Done done) override;
    void SelectOccurrence(const QString &text, int n, Done done) override;
    void GetSelectionText(bool html, std::function<void(const QString &)> done) override;
    void ReplaceSelection(const QString &text, Done done) override;
    bool IsLoading() const override;

    // The pending find: 0 none, 1 next, 2 previous, 3 occurrence.
    int m_nPendingFind = 0;
    QString m_strPendingText;
    bool m_bPendingKeep = false;
    int m_nPendingIndex = 0;

private:
    // Runs a find now, or keeps it while the page loads.
    void Request(int kind, const QString &text, bool keep, int n, Done done);
    void Run(int kind, const QString &text, bool keep, int n, Done done);
    void RunPending();

    QPointer<CWebBrowser> m_browser;
};
