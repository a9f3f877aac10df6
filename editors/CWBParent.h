#pragma once

#include "common/WinTypes.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>

class CBrowserToolBox;
class CJsViewx;
class IWebBrowser;
class IBrowserFrame;
class QUrl;

// An action the frame stores before it sends the browser to "about:blank",
// to be run again once the blank page is complete.
struct DEFERREDACTION
{
    // The frame's action codes.
    enum Action : std::int32_t {
        None = 0,
        NewPaper = 1,       // nArg1: update the list
        Close = 2,
        SelectBox = 3,      // nArg1-nArg4: box, sound, open a paper, leave the sub-box
        OpenPaper = 4,      // nArg1-nArg3: index, select, reopen
        OpenPath = 5,       // szPath1, nArg1: as a new box
        Rename = 6,         // szPath1 to szPath2
        MovePaper = 7,      // nArg1, nArg2: box, copy
        DeleteSelected = 8,
        RenameSelected = 9,
        ShellOpen = 10,     // szPath1
    };

    std::int32_t nAction = None;
    std::int32_t nArg1 = 0;
    std::int32_t nArg2 = 0;
    std::int32_t nArg3 = 0;
    QString szPath1;
    QString szPath2;
    std::int32_t nArg4 = 0;

    void clear() { *this = DEFERREDACTION(); }
};

// The window that holds the views in which the main program shows papers:
// the web view for HTML and MHT papers, the document pane for kinds the web
// view cannot show, a hidden pop-up view that catches pages wanting a new
// window and, while a paper is edited in the browser, the editing tool box
// along its top edge. It applies the navigation rules that keep the browser
// a viewer of papers. The main frame owns two: the main host shows papers,
// the second host (m_bSecondHost) shows the feed list page and hands every
// link clicked there to the main host.
class CWBParent : public QWidget
{
    Q_OBJECT

public:
    // Child ids.
    static constexpr int kBrowserId = 8015;
    static constexpr int kFeedBrowserId = 8025;
    static constexpr int kPopupBrowserId = 8060;
    static constexpr int kViewerId = 8035;
    static constexpr int kToolBoxId = 8019;
    static constexpr int kToolBoxHeight = 26;

    explicit CWBParent(IBrowserFrame *frame, QWidget *parent = nullptr);
    ~CWBParent() override;

    BOOL CreateControls(BOOL bViewer);
    void DestroyControls();
    IWebBrowser *GetBrowser() const;
    CBrowserToolBox *GetToolBox() const;
    CJsViewx *GetViewer() const;
    CJsViewx *ShowFileInViewer(const QString &file);
    BOOL BringControlToTop(BOOL bViewer);
    // A browser that shows nothing: a fresh one, or, when the browser shows a
    // document of the office kinds, the same one once it went to the blank
    // page (or, when that takes over ten seconds, unchanged).
    IWebBrowser *NavigateBlankAndWait();
    void FocusBrowser();
    void ShowHost(bool show);
    void RecalcLayout();
    // Hands an address to the desktop: web and ftp addresses to the default
    // browser, mail addresses to Option/Mailer or the default mail program.
    void OpenLinkOutside(const QString &url);
    // Files dropped on the host or its browser become "file://" links in the
    // paper's source, before "</BODY>".
    void OnDropFiles(const QStringList &paths);

    // The extension (with its dot) of a path or an address; empty when none.
    static QString ExtensionOf(const QString &location);

    DEFERREDACTION m_pendingAction;
    int m_bSecondHost = 0;
    int m_bPassNextNavigation = 0;
    int m_bBlankBackground = 1;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void OnBeforeNavigate2Browser(IWebBrowser *browser, const QUrl &url, bool userAction, bool *cancel);
    void OnBeforeNavigate2PopUp(IWebBrowser *browser, const QUrl &url, bool userAction, bool *cancel);
    void OnBeforeNavigate2Feed(IWebBrowser *browser, const QUrl &url, bool userAction, bool *cancel);
    void OnNewWindow2Browser(IWebBrowser *browser, IWebBrowser **popup);
    void OnNavigateComplete2Browser(IWebBrowser *browser, const QString &url);
    void OnDocumentCompleteBrowser(IWebBrowser *browser, const QString &url);
    void OnStatusTextChangeBrowser(const QString &text);

    void OnSize(int cx, int cy);
    void OpenPathFromPage(const QString &path);
    IWebBrowser *makeBrowser(int id);
    static void dropBrowser(QPointer<IWebBrowser> &browser);

    IBrowserFrame *m_frame;
    QPointer<CJsViewx> m_pViewer;
    QPointer<CBrowserToolBox> m_pToolBox;
    QPointer<IWebBrowser> m_pBrowser;
    QPointer<IWebBrowser> m_pPopupBrowser;
};
