#pragma once

#include "editors/IWebBrowser.h"

class QLabel;

// The page of a host when the web module cannot be loaded: it says so in
// place of the page, and otherwise behaves as a browser that completes
// every navigation at once with nothing shown, so that what the frame does
// after a page (the pending action of the blank page, the title, the
// status bar) still happens.
class MissingWebBrowser : public IWebBrowser
{
    Q_OBJECT

public:
    MissingWebBrowser(const QString &reason, int id, QWidget *parent);

    void Navigate(const QString &url) override;
    QString GetLocationURL() const override { return m_location; }
    QUrl Url() const override;
    int GetReadyState() const override { return m_readyState; }
    void Refresh() override {}

    void Print() override {}
    void PrintPreview() override {}
    bool PrintAndWait(QPrinter *) override { return false; }
    void FinishPrint() override {}

    BOOL SetDesignMode(BOOL) override { return FALSE; }
    void SetDesignModeAsync(bool, const std::function<void(bool)> &done) override { done(false); }
    BOOL IsDesignMode() override { return FALSE; }
    BOOL IsLoading() const override { return FALSE; }
    BOOL GetDocumentTitle(QString &) const override { return FALSE; }
    BOOL GetHtmlForSave(QString &) override { return FALSE; }
    BOOL IsModified() override { return FALSE; }
    void ClearModified() override {}
    std::optional<QVariant> Evaluate(const QString &) override { return std::nullopt; }
    bool IsWaitedFor() const override { return false; }

    IPageFind *Finder() override { return nullptr; }
    IHtmlEditing *Editing() override { return nullptr; }

    // The text shown in place of the page.
    QString Message() const;

private:
    QLabel *m_message;
    QString m_location;
    int m_readyState = READYSTATE_UNINITIALIZED;
};
