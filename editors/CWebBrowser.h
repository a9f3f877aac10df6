#pragma once

#include "common/WinTypes.h"

#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include <functional>
#include <memory>

class HtmlEditing;
class IBrowserCodes;
class IBrowserView;
class IHtmlEditing;
class IPageFind;
class PageFind;
class QPrinter;

// One web view in a browser host: the page of an HTML or MHT paper, shown
// with its own scripts off and edited in design mode. The host receives the
// view's events as signals (connected directly, so that a handler's cancel
// or new page is seen at once) and applies the navigation rules.
class CWebBrowser : public QWebEngineView
{
    Q_OBJECT

public:
    enum ReadyState { READYSTATE_UNINITIALIZED = 0, READYSTATE_LOADING = 1, READYSTATE_COMPLETE = 4 };

    CWebBrowser(IBrowserView *view, IBrowserCodes *codes, int id, QWidget *parent);
    ~CWebBrowser() override;

    // The program's navigation to a path or an address. It marks itself, so
    // that the host takes the next navigation as the program's own; going to
    // "about:blank" while it is shown does nothing more.
    void Navigate(const QString &url);
    // Local files answer as paths, the blank page as "about:blank", nothing
    // loaded yet as "".
    QString GetLocationURL() const;
    static QString LocationOf(const QUrl &url);
    int GetReadyState() const { return m_readyState; }
    void Refresh();

    // The program-wide offline switch (no request reaches the network).
    static void SetOffline(BOOL offline);
    static BOOL IsOffline();

    // Prints the page after the print dialog, offline; the connection comes
    // back once the main window is in front again.
    void Print();
    // The page in a print preview window.
    void PrintPreview();
    // Prints to printer and waits for the engine (the preview's pages).
    bool PrintAndWait(QPrinter *printer);

    BOOL SetDesignMode(BOOL on);
    // The same without waiting: done learns whether the mode is now set.
    void SetDesignModeAsync(bool on, const std::function<void(bool)> &done);
    BOOL IsDesignMode();
    BOOL IsLoading() const;
    BOOL GetDocumentTitle(QString &out) const;
    // The page's HTML as the frame saves it: characters the paper's code
    // cannot hold written as references, the title at the end of the head
    // and a charset declaration when there is none. Appends to out.
    BOOL GetHtmlForSave(QString &out);
    // Whether the page changed in design mode since it was loaded or last
    // saved, or a command changed its background.
    BOOL IsModified();
    // The page as it is now counts as saved.
    void ClearModified();

    // Finding text in the page (the find dialog's road into the browser).
    IPageFind *Finder();
    // The HTML editing commands' road into the page.
    IHtmlEditing *Editing();

    // Set by the commands that change the page's background.
    int m_bModifiedByProgram = 0;
    // The path or address last given to Navigate.
    QString m_strRequestedURL;
    // In the main browser: the next navigation is the program's own. In the
    // pop-up browser: the next navigation is a new window's.
    int m_bOfflineNext = 0;

signals:
    // A navigation is about to start; set *cancel to stop it. userAction is
    // set for a clicked link or a sent form.
    void BeforeNavigate2(CWebBrowser *browser, const QUrl &url, bool userAction, bool *cancel);
    // The page wants a new window; set *page to the page that takes it, or
    // leave it null to refuse.
    void NewWindow2(CWebBrowser *browser, QWebEnginePage **page);
    // A top-level document finished loading (successfully or not).
    void NavigateComplete2(CWebBrowser *browser, const QString &url);
    void DocumentComplete(CWebBrowser *browser, const QString &url);
    void StatusTextChange(const QString &text);
    void FilesDropped(const QStringList &paths);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    class Page;

    void onLoadingChanged(const class QWebEngineLoadingInfo &info);
    QStringList droppedFiles(const class QMimeData *mime) const;

    IBrowserView *m_view;
    IBrowserCodes *m_codes;
    int m_readyState = READYSTATE_UNINITIALIZED;
    int m_stateBeforeLoad = READYSTATE_UNINITIALIZED;
    QTimer m_restoreOnline;
    std::unique_ptr<QPrinter> m_printer;
    PageFind *m_finder = nullptr;
    HtmlEditing *m_editing = nullptr;
};
