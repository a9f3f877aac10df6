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
    void ClearModified() override;
    std::optional<QVariant> Evaluate(const QString &script) override;

    IPageFind *Finder() override;
    IHtmlEditing *Editing() override;

    QWebEnginePage *page() const;
    QWebEngineView *view() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Page;
    class View;

    // Prints the page on printer, done(ok) once the engine is finished: a
    // PDF file through the engine's own PDF, any other printer drawn.
    void StartPrint(QPrinter *printer, const std::function<void(bool)> &done);
    void onLoadingChanged(const class QWebEngineLoadingInfo &info);
    void showContextMenu(const QPoint &at);
    QStringList droppedFiles(const class QMimeData *mime) const;

    IBrowserView *m_frame;
    IBrowserCodes *m_codes;
    View *m_view;
    int m_readyState = READYSTATE_UNINITIALIZED;
    int m_stateBeforeLoad = READYSTATE_UNINITIALIZED;
    QTimer m_restoreOnline;
    std::unique_ptr<QPrinter> m_printer;
    PageFind *m_finder = nullptr;
    HtmlEditing *m_editing = nullptr;
};
