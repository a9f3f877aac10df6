#pragma once

#include "editors/IWebBrowser.h"

#include <QTimer>

#include <memory>

class HtmlEditing;
class IBrowserCodes;
class IBrowserView;
class PageFind;
class QWebEnginePage;
class QWebEngineView;

// The engine-side web view of a host: a Qt WebEngine view filling the
// widget, with the program's page (its navigations and new windows go to
// the host's signals), its drops, its own context menu and the program's
// scripts for design mode, saving and printing.
class CWebBrowser : public IWebBrowser
{
    Q_OBJECT

public:
    CWebBrowser(IBrowserView *frame, IBrowserCodes *codes, int id, QWidget *parent);
    ~CWebBrowser() override;

    void Navigate(const QString &url) override;
    QString GetLocationURL() const override;
    QUrl Url() const override;
    int GetReadyState() const override { return m_readyState; }
    void Refresh() override;

    void Print() override;
    void PrintPreview() override;
    bool PrintAndWait(QPrinter *printer) override;
    void FinishPrint() override;

    BOOL SetDesignMode(BOOL on) override;
    void SetDesignModeAsync(bool on, const std::function<void(bool)> &done) override;
    BOOL IsDesignMode() override;
    BOOL IsLoading() const override;
    BOOL GetDocumentTitle(QString &out) const override;
    BOOL GetHtmlForSave(QString &out) override;
    BOOL IsModified() override;
    bool IsWaitedFor() const override;
    void ClearModified() override;
    std::optional<QVariant> Evaluate(const QString &script) override;

    IPageFind *Finder() override;
    IHtmlEditing *Editing() override;

    QWebEnginePage *page() const;
    QWebEngineView *view() const;

signals:
    // The last print under way has ended.
    void printsEnded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Page;
    class View;

    // Prints the page on printer, done(ok) once it is printed: a preview's
    // pages drawn by the engine, a PDF file the engine's own PDF, and on a
    // printer that PDF as a job the print system takes (ok only then). A
    // print that fails is told to the user.
    void StartPrint(QPrinter *printer, const std::function<void(bool)> &done);
    // The job's name: the page's title, else the paper's name.
    QString JobTitle() const;
    // The paper's file name without its extension.
    QString PaperName() const;
    void onLoadingChanged(const class QWebEngineLoadingInfo &info);
    void showContextMenu(const QPoint &at);
    QStringList droppedFiles(const class QMimeData *mime) const;

    IBrowserView *m_frame;
    IBrowserCodes *m_codes;
    View *m_view;
    int m_readyState = READYSTATE_UNINITIALIZED;
    int m_stateBeforeLoad = READYSTATE_UNINITIALIZED;
    QTimer m_restoreOnline;
    int m_printsUnderWay = 0;
    PageFind *m_finder = nullptr;
    HtmlEditing *m_editing = nullptr;
};
