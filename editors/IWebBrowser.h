#pragma once

#include "common/WinTypes.h"

#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class IHtmlEditing;
class IPageFind;
class QPrinter;

// One web view in a browser host, as the rest of the program sees it: the
// page of an HTML or MHT paper, shown with its own scripts off and edited in
// design mode. The engine-side view (IWebBrowser) lives in the web module,
// which is loaded with the first page (WebModule); nothing outside the
// module sees the web engine. The host receives the view's events as
// signals (connected directly, so that a handler's cancel or new page is
// seen at once) and applies the navigation rules.
class IWebBrowser : public QWidget
{
    Q_OBJECT

public:
    enum ReadyState { READYSTATE_UNINITIALIZED = 0, READYSTATE_LOADING = 1, READYSTATE_COMPLETE = 4 };

    using QWidget::QWidget;

    // The program's navigation to a path or an address. It marks itself, so
    // that the host takes the next navigation as the program's own; going to
    // "about:blank" while it is shown does nothing more.
    virtual void Navigate(const QString &url) = 0;
    // Local files answer as paths, the blank page as "about:blank", nothing
    // loaded yet as "".
    virtual QString GetLocationURL() const = 0;
    virtual QUrl Url() const = 0;
    virtual int GetReadyState() const = 0;
    virtual void Refresh() = 0;
    static QString LocationOf(const QUrl &url);

    // The program-wide offline switch (no request reaches the network).
    static void SetOffline(BOOL offline);
    static BOOL IsOffline();

    // Prints the page after the print dialog, offline; the connection comes
    // back once the main window is in front again.
    virtual void Print() = 0;
    // The page in a print preview window.
    virtual void PrintPreview() = 0;
    // Prints to printer and waits for the engine (the preview's pages).
    virtual bool PrintAndWait(QPrinter *printer) = 0;
    // Waits for a print the engine still writes in the background (Print),
    // before the window goes.
    virtual void FinishPrint() = 0;

    virtual BOOL SetDesignMode(BOOL on) = 0;
    // The same without waiting: done learns whether the mode is now set.
    virtual void SetDesignModeAsync(bool on, const std::function<void(bool)> &done) = 0;
    virtual BOOL IsDesignMode() = 0;
    virtual BOOL IsLoading() const = 0;
    virtual BOOL GetDocumentTitle(QString &out) const = 0;
    // The page's HTML as the frame saves it: its lines ending in CR LF,
    // characters the paper's code cannot hold written as references, the
    // title at the end of the head and a charset declaration when there is
    // none. Appends to out.
    virtual BOOL GetHtmlForSave(QString &out) = 0;
    // Whether the page changed in design mode since it was loaded or last
    // saved, or a command changed its background; true when the page
    // cannot answer.
    virtual BOOL IsModified() = 0;
    // The page as it is now counts as saved.
    virtual void ClearModified() = 0;
    // Runs one of the program's scripts in the page and waits for its value;
    // nothing on time-out or when another wait runs.
    virtual std::optional<QVariant> Evaluate(const QString &script) = 0;
    // Whether the program waits for an engine's answer right now (any
    // browser's): what runs meanwhile, in that wait, finds no page
    // answering.
    virtual bool IsWaitedFor() const = 0;

    // Finding text in the page (the find dialog's road into the browser).
    virtual IPageFind *Finder() = 0;
    // The HTML editing commands' road into the page.
    virtual IHtmlEditing *Editing() = 0;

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
    void BeforeNavigate2(IWebBrowser *browser, const QUrl &url, bool userAction, bool *cancel);
    // The page wants a new window; set *popup to the browser that takes it,
    // or leave it null to refuse.
    void NewWindow2(IWebBrowser *browser, IWebBrowser **popup);
    // A top-level document finished loading (successfully or not).
    void NavigateComplete2(IWebBrowser *browser, const QString &url);
    void DocumentComplete(IWebBrowser *browser, const QString &url);
    void StatusTextChange(const QString &text);
    void FilesDropped(const QStringList &paths);
};
