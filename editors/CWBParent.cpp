/*
 * Hosts the browser views, the document pane and the editing tool box in one widget, creating and
 * replacing them on demand and laying them out in OnSize. makeBrowser wires each view's signals to
 * the handlers that match its role. dropBrowser retires a view by deferred deletion, so it can be
 * replaced from inside its own signal. Page navigations pass through OnBeforeNavigate2Browser,
 * which lets the program's own loads through offline and hands other requests to NavigationPolicy;
 * papers are opened and outside programs launched only after the event returns. Completed loads
 * update the frame's title, status bar and editing state, and a finished blank page triggers the
 * frame's deferred action.
 */
#include "editors/CWBParent.h"

#include "common/Messages.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "editors/CBrowserToolBox.h"
#include "editors/CJsViewx.h"
#include "editors/IWebBrowser.h"
#include "editors/IBrowserFrame.h"
#include "editors/NavigationPolicy.h"
#include "editors/WebModule.h"
#include "platform/VopaSet.h"
#include "store/FileLinks.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QResizeEvent>

namespace {

const QString kBlank = QStringLiteral("about:blank");

} // namespace

QString CWBParent::ExtensionOf(const QString &location)
{
    // The dot must follow the last slash: "/a.b/c" gives an empty result, and "/a/c.doc" gives
    // ".doc"; with neither character both indexes are -1 and the result is empty.
    const qsizetype slash = location.lastIndexOf(u'/');
    const qsizetype dot = location.lastIndexOf(u'.');
    return dot > slash ? location.mid(dot) : QString();
}

CWBParent::CWBParent(IBrowserFrame *frame, QWidget *parent)
    : QWidget(parent)
    , m_frame(frame)
{
}

CWBParent::~CWBParent()
{
    DestroyControls();
}

IWebBrowser *CWBParent::makeBrowser(int id)
{
    IWebBrowser *browser = WebModule::CreateBrowser(m_frame, m_frame, id, this);
    // Only the main browser reports loads, status text and drops; the feed and pop-up views only
    // have their navigations vetted.
    switch (id) {
    case kBrowserId:
        connect(browser, &IWebBrowser::BeforeNavigate2, this, &CWBParent::OnBeforeNavigate2Browser);
        connect(browser, &IWebBrowser::NewWindow2, this, &CWBParent::OnNewWindow2Browser);
        connect(browser, &IWebBrowser::NavigateComplete2, this, &CWBParent::OnNavigateComplete2Browser);
        connect(browser, &IWebBrowser::DocumentComplete, this, &CWBParent::OnDocumentCompleteBrowser);
        connect(browser, &IWebBrowser::StatusTextChange, this, &CWBParent::OnStatusTextChangeBrowser);
        connect(browser, &IWebBrowser::FilesDropped, this, &CWBParent::OnDropFiles);
        break;
    case kFeedBrowserId:
        connect(browser, &IWebBrowser::BeforeNavigate2, this, &CWBParent::OnBeforeNavigate2Feed);
        break;
    case kPopupBrowserId:
        connect(browser, &IWebBrowser::BeforeNavigate2, this, &CWBParent::OnBeforeNavigate2PopUp);
        break;
    }
    return browser;
}

void CWBParent::dropBrowser(QPointer<IWebBrowser> &browser)
{
    // The view may be in the middle of one of its own signals: it stops
    // talking to the host now and goes when the event loop is back.
    if (browser) {
        browser->disconnect();
        browser->hide();
        browser->deleteLater();
    }
    browser = nullptr;
}

IWebBrowser *CWBParent::GetBrowser() const
{
    return m_pBrowser;
}

CBrowserToolBox *CWBParent::GetToolBox() const
{
    return m_pToolBox;
}

CJsViewx *CWBParent::GetViewer() const
{
    return m_pViewer;
}

BOOL CWBParent::CreateControls(BOOL bViewer)
{
    // With bViewer the document pane is made once and stretched over the whole host; without it,
    // an existing pane is hidden, not destroyed.
    if (bViewer) {
        if (!m_pViewer)
            m_pViewer = new CJsViewx(this);
        m_pViewer->setGeometry(rect());
        m_pViewer->show();
    } else if (m_pViewer) {
        m_pViewer->hide();
    }
    // When a browser already exists, any tool box is deleted; OnSize creates it again while the
    // frame is in view mode 1.
    if (m_pBrowser && m_pToolBox)
        delete m_pToolBox;
    if (!m_pBrowser) {
        // The second host's browser takes the feed role and the main host's the paper role; a
        // browser is made only when none exists, so repeated calls keep the current page.
        m_pBrowser = makeBrowser(m_bSecondHost ? kFeedBrowserId : kBrowserId);
        // The new browser starts below the tool box when there is one, the same split OnSize uses.
        const int top = m_pToolBox ? kToolBoxHeight : 0;
        m_pBrowser->setGeometry(0, top, width(), height() - top);
        m_pBrowser->show();
    }
    return TRUE;
}

void CWBParent::DestroyControls()
{
    // The host goes back to painting plain white until a requested page completes again.
    m_bBlankBackground = 1;
    dropBrowser(m_pBrowser);
    dropBrowser(m_pPopupBrowser);
    delete m_pToolBox;
    delete m_pViewer;
}

CJsViewx *CWBParent::ShowFileInViewer(const QString &file)
{
    // Dropping the browser first means CreateControls both shows the pane and makes a fresh
    // browser under it.
    dropBrowser(m_pBrowser);
    CreateControls(TRUE);
    m_pViewer->SetFileName(file);
    return m_pViewer;
}

BOOL CWBParent::BringControlToTop(BOOL bViewer)
{
    if (bViewer) {
        if (m_pToolBox) {
            // The tool box is deleted and the host repainted at once, so its strip is cleared
            // before the pane is raised.
            delete m_pToolBox;
            repaint();
        }
        if (m_pViewer)
            m_pViewer->raise();
    } else if (m_pBrowser) {
        m_pBrowser->raise();
    }
    return TRUE;
}

IWebBrowser *CWBParent::NavigateBlankAndWait()
{
    // Only a browser showing an office-kind document gets the blank-page wait; any other browser
    // is replaced outright below.
    if (m_pBrowser && m_pBrowser->GetLocationURL() != kBlank
        && m_frame->IsOfficeExt(ExtensionOf(m_pBrowser->GetLocationURL()))) {
        // The document must let go before anything touches its file.
        QPointer<IWebBrowser> browser = m_pBrowser;
        // The wait receives a done callback, fired by the browser's next NavigateComplete2, and
        // kLoadTimeout as its limit; the QPointer turns null if the browser is deleted meanwhile.
        WebModule::Wait(
            [&browser](const std::function<void()> &done) {
                QObject::connect(browser, &IWebBrowser::NavigateComplete2, browser, [done] { done(); },
                                 Qt::SingleShotConnection);
                browser->Navigate(kBlank);
            },
            WebModule::kLoadTimeout);
        // A browser still not on the blank page after the wait is handed back as it is, without
        // being replaced.
        if (browser && browser->GetLocationURL() != kBlank)
            return browser;
    }
    // In every other case the current browser is dropped, and CreateControls makes a fresh one,
    // which is returned.
    dropBrowser(m_pBrowser);
    CreateControls(FALSE);
    return m_pBrowser;
}

void CWBParent::FocusBrowser()
{
    if (m_pBrowser)
        m_pBrowser->setFocus();
}

void CWBParent::ShowHost(bool show)
{
    setVisible(show);
}

void CWBParent::RecalcLayout()
{
    OnSize(width(), height());
}

void CWBParent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    OnSize(event->size().width(), event->size().height());
}

void CWBParent::paintEvent(QPaintEvent *event)
{
    // Until a requested page completes, the host paints itself white instead of its default
    // background.
    if (m_bBlankBackground) {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        return;
    }
    QWidget::paintEvent(event);
}

void CWBParent::OnSize(int cx, int cy)
{
    int top = 0;
    // View mode 1 reserves kToolBoxHeight (26) pixels at the top and creates the tool box on first
    // need; in any other mode an existing tool box gets zero height.
    if (m_frame->GetViewMode() == 1) {
        top = kToolBoxHeight;
        if (!m_pToolBox) {
            m_pToolBox = new CBrowserToolBox(m_frame->Commands(), this);
            m_pToolBox->show();
        }
    }
    if (m_pToolBox) {
        m_pToolBox->setGeometry(0, 0, cx, top);
        m_pToolBox->raise();
    }
    if (m_pBrowser)
        m_pBrowser->setGeometry(0, top, cx, cy - top);
    // The document pane always covers the whole host, tool box strip included.
    if (m_pViewer)
        m_pViewer->setGeometry(0, 0, cx, cy);
    // The frame's status parts are shown only while a browser exists and the frame has a status
    // bar.
    if (m_pBrowser && m_frame->HasStatusBar()) {
        m_frame->UpdateStatusInfo();
        m_frame->ShowStatusParts(true);
    } else {
        m_frame->ShowStatusParts(false);
    }
}

void CWBParent::OnBeforeNavigate2Browser(IWebBrowser *browser, const QUrl &url, bool userAction, bool *cancel)
{
    // Blank-page loads always go through and reset the browser's flag for program navigations.
    if (IWebBrowser::LocationOf(url) == kBlank) {
        browser->m_bOfflineNext = 0;
        return;
    }
    // m_bPassNextNavigation, set by the feed host, lets exactly one navigation through unchecked
    // and is then cleared.
    if (m_bPassNextNavigation) {
        browser->m_bOfflineNext = 0;
        m_bPassNextNavigation = 0;
        return;
    }
    if (browser->m_bOfflineNext) {
        // The program's own navigation: the paper shows what it holds.
        browser->m_bOfflineNext = 0;
        if (!IWebBrowser::IsOffline())
            IWebBrowser::SetOffline(TRUE);
        m_frame->UpdateStatusInfo();
        return;
    }
    // Any other navigation comes from the page itself, so the network is allowed again before the
    // policy decides.
    if (IWebBrowser::IsOffline())
        IWebBrowser::SetOffline(FALSE);

    // The policy sees the target, the current address, whether the current page has finished
    // loading and whether the user triggered the request; it checks local paths with
    // QFileInfo::exists.
    NavigationPolicy::Request request;
    request.url = url;
    request.current = browser->Url();
    request.pageComplete = browser->GetReadyState() == IWebBrowser::READYSTATE_COMPLETE;
    request.userAction = userAction;
    const auto decision = NavigationPolicy::forPageNavigation(
        request, [](const QString &path) { return QFileInfo::exists(path); });
    // Every outcome except Allow cancels the navigation, including OpenPaper and OpenOutside,
    // which act elsewhere instead.
    switch (decision.action) {
    case NavigationPolicy::Action::Allow:
        return;
    case NavigationPolicy::Action::Refuse:
        break;
    case NavigationPolicy::Action::OpenPaper:
        // Opening a paper replaces this very browser: not inside its event.
        QMetaObject::invokeMethod(this, [this, path = decision.target] { OpenPathFromPage(path); },
                                  Qt::QueuedConnection);
        break;
    case NavigationPolicy::Action::OpenOutside:
        OpenLinkOutside(decision.target);
        break;
    }
    *cancel = true;
}

void CWBParent::OpenPathFromPage(const QString &path)
{
    // A link may lead anywhere on the disk; a folder becomes a box only when
    // the user agrees.
    if (!m_frame->HasBoxFor(path)) {
        const QFileInfo info(path);
        // For a file, the folder asked about is its containing folder; for a folder, it is the
        // folder itself.
        const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
        if (!m_frame->AskYesNo(LoadString(IDS_ASK_ADD_FOLDER_AS_BOX).arg(folder)))
            return;
    }
    m_frame->OpenPath(path, false);
}

void CWBParent::OnNewWindow2Browser(IWebBrowser *browser, IWebBrowser **popup)
{
    // Until the page is complete, no pop-up view is offered.
    if (browser->GetReadyState() != IWebBrowser::READYSTATE_COMPLETE)
        return;
    // A fresh hidden view takes each new window; its first navigation is
    // caught and never shown.
    dropBrowser(m_pPopupBrowser);
    m_pPopupBrowser = makeBrowser(kPopupBrowserId);
    m_pPopupBrowser->setGeometry(0, 0, 0, 0);
    m_pPopupBrowser->hide();
    // The flag marks the pop-up's first navigation, which OnBeforeNavigate2PopUp cancels and sends
    // outside; any later navigation is cancelled silently.
    m_pPopupBrowser->m_bOfflineNext = 1;
    *popup = m_pPopupBrowser;
}

void CWBParent::OnBeforeNavigate2PopUp(IWebBrowser *browser, const QUrl &url, bool /*userAction*/, bool *cancel)
{
    *cancel = true;
    if (!browser->m_bOfflineNext)
        return;
    browser->m_bOfflineNext = 0;
    // An empty target from newWindowTarget means the address is opened nowhere.
    const QString target = NavigationPolicy::newWindowTarget(url.toString());
    if (!target.isEmpty())
        OpenLinkOutside(target);
}

void CWBParent::OnBeforeNavigate2Feed(IWebBrowser * /*browser*/, const QUrl &url, bool /*userAction*/, bool *cancel)
{
    const QString target = IWebBrowser::LocationOf(url);
    // Navigations to the feed list page stay in the second host; every other link is cancelled and
    // reopened in the main host.
    if (target.contains(u"rsslist.html"))
        return;
    *cancel = true;
    // The article opens in the main browser as a new paper's view; the main
    // host's browser is replaced on the way, so not inside this event.
    QMetaObject::invokeMethod(
        this,
        [this, target] {
            // The queued steps run in order: a new paper, the editor cleared and hidden, the main
            // host's browser made and shown, its next navigation exempted from the policy, and
            // then the article loaded.
            m_frame->NewPaper(true, true);
            m_frame->ClearAndHideEditor();
            CWBParent *main = m_frame->MainHost();
            main->CreateControls(FALSE);
            main->ShowHost(true);
            m_frame->UpdateButtons();
            main->m_bPassNextNavigation = 1;
            m_frame->ShowFileInBrowser(target);
        },
        Qt::QueuedConnection);
}

void CWBParent::OnNavigateComplete2Browser(IWebBrowser *browser, const QString &url)
{
    // The blank page completing is the signal to run the stored action; the frame receives a
    // pointer to m_pendingAction as the message argument.
    if (url == kBlank)
        m_frame->PostFrameMessage(WM_VOPA_DEFERREDACTION, 0, reinterpret_cast<LPARAM>(&m_pendingAction));
    // Design mode is turned back on for each completed page only while the frame is editing HTML,
    // and the answer comes back asynchronously.
    if (!m_frame->IsHtmlEdit())
        return;
    QPointer<IWebBrowser> guard(browser);
    browser->SetDesignModeAsync(true, [this, guard, url](bool on) {
        // Only the page still shown answers for the editing state: a browser
        // replaced meanwhile (a conversion shows the page anew) answers as
        // it goes, with nothing, and must not turn the editing off.
        if (!guard || guard != m_pBrowser || guard->GetLocationURL() != url)
            return;
        // A page that refuses design mode ends the frame's HTML editing, and the user is told.
        if (!on) {
            m_frame->SetHtmlEdit(false);
            m_frame->UpdateButtons();
            m_frame->MainHost()->RecalcLayout();
            m_frame->ShowMessage(LoadString(IDS_DESIGN_MODE_FAILED));
        }
        if (!url.isEmpty() && !url.startsWith(u"about:"))
            m_frame->TrackMhtEdit(false, url);
        m_frame->MainHost()->RecalcLayout();
    });
}

void CWBParent::OnDocumentCompleteBrowser(IWebBrowser *browser, const QString &url)
{
    // The blank page only clears the flag; it never ends the white background or updates the
    // title.
    if (url == kBlank) {
        browser->m_bOfflineNext = 0;
        return;
    }
    // Only the address this browser was asked for, compared without case, ends the white
    // background, updates the title bar and is tracked; a completion for any other address skips
    // this.
    if (url.compare(browser->m_strRequestedURL, Qt::CaseInsensitive) == 0) {
        m_bBlankBackground = 0;
        update();
        if (IWebBrowser::IsOffline())
            IWebBrowser::SetOffline(FALSE);
        m_frame->UpdateTitleBar();
        if (!url.isEmpty() && !url.startsWith(u"about:"))
            m_frame->TrackMhtEdit(false, url);
    }
    if (IWebBrowser::IsOffline())
        IWebBrowser::SetOffline(FALSE);
    if (m_pBrowser && m_frame->HasStatusBar()) {
        // Status info is refreshed only when Option/TitleBar is nonzero or a box is current; the
        // parts are still shown while a browser and status bar exist.
        if (__GetProfileInt(QStringLiteral("Option"), QStringLiteral("TitleBar"), 0) != 0
            || !m_frame->CurrentBoxName().isEmpty())
            m_frame->UpdateStatusInfo();
        m_frame->ShowStatusParts(true);
    } else {
        m_frame->ShowStatusParts(false);
    }
}

void CWBParent::OnStatusTextChangeBrowser(const QString &text)
{
    m_frame->SetStatusText(text);
}

void CWBParent::OpenLinkOutside(const QString &url)
{
    QString mailer;
    // The configured mail program, which may be empty, goes to launchFor with the address;
    // launchFor picks no launch, the desktop handler, or a detached program with its arguments.
    __GetProfileString(QStringLiteral("Option"), QStringLiteral("Mailer"), mailer);
    const auto launch = NavigationPolicy::launchFor(url, mailer);
    switch (launch.kind) {
    case NavigationPolicy::Launch::None:
        break;
    case NavigationPolicy::Launch::Desktop:
        QDesktopServices::openUrl(QUrl(url));
        break;
    case NavigationPolicy::Launch::Program:
        QProcess::startDetached(launch.program, launch.arguments);
        break;
    }
}

void CWBParent::OnDropFiles(const QStringList &paths)
{
    for (const QString &path : paths) {
        // One already-attached file stops the whole drop, and links already inserted for earlier
        // files stay; a file whose link line comes out empty is skipped.
        if (m_frame->IsAttached(path)) {
            m_frame->ShowMessage(LoadString(IDS_ALREADY_ATTACHED));
            return;
        }
        // The one form of a link line; a name that would break its line is none.
        const QString line = FileLinks::LinkLine(path);
        if (line.isEmpty())
            continue;
        // Each link goes where FileLinks::InsertPosition places it in the editor's current text,
        // which is read anew for every file.
        m_frame->InsertIntoEditor(FileLinks::InsertPosition(m_frame->EditorText(), true), line);
    }
}
