/*
 * Wraps a Qt WebEngine view as the program's browser. A custom page turns each navigation and
 * new-window request into the BeforeNavigate2 and NewWindow2 signals, and handlers decide by
 * setting a cancel flag or supplying a page. Engine loading states are mapped to a ready state and
 * turned into the NavigateComplete2 and DocumentComplete signals. Design mode, modified tracking
 * and saving run short scripts in the page through WebBridge; the modified check compares the
 * document with a copy saved when design mode is first turned on. Offline mode is one shared
 * interceptor setting, which printing switches on and a timer switches back off.
 */
#include "editors/CWebBrowser.h"

#include "editors/HtmlEditMarkup.h"
#include "editors/HtmlEditing.h"
#include "editors/IBrowserCodes.h"
#include "editors/IBrowserView.h"
#include "editors/OfflineInterceptor.h"
#include "editors/PageFind.h"
#include "editors/WebBridge.h"
#include "platform/gui/CommandTable.h"
#include "platform/gui/Prompt.h"
#include "store/HtmlSaveText.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHash>
#include <QMenu>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

namespace {

// The browser's own scripts; they run in the application world.
const QString kReadHtml = QStringLiteral(
    "(function () { var h = document.getElementsByTagName('html')[0]; return h ? h.outerHTML : null; })()");
const QString kSetDesignMode = QStringLiteral(
    "(function (on) {"
    "  document.designMode = on ? 'on' : 'off';"
    "  if (on && window.vopaSaved === undefined) window.vopaSaved = document.documentElement.outerHTML;"
    "  return document.designMode;"
    "})(%1)");
const QString kIsModified = QStringLiteral(
    "window.vopaSaved !== undefined && document.documentElement.outerHTML !== window.vopaSaved");
const QString kClearModified = QStringLiteral(
    "if (window.vopaSaved !== undefined) window.vopaSaved = document.documentElement.outerHTML;");

// Whether the code can hold a character, asked of the converter once per
// character.
std::function<bool(char32_t)> encodableIn(IBrowserCodes *codes, const QString &charset)
{
    // The cache is shared by every copy of the returned function, so each character reaches the
    // converter at most once per call to encodableIn.
    auto known = std::make_shared<QHash<char32_t, bool>>();
    return [codes, charset, known](char32_t c) {
        const auto found = known->constFind(c);
        if (found != known->constEnd())
            return *found;
        QByteArray bytes;
        // A character counts as encodable only when conversion succeeds and yields bytes other
        // than empty or a lone "?".
        const bool ok = codes->EncodeText(charset, QString::fromUcs4(&c, 1), bytes) && !bytes.isEmpty()
                        && bytes != "?";
        known->insert(c, ok);
        return ok;
    };
}

} // namespace

// The page hands its navigation and new-window requests to the browser's
// signals.
class CWebBrowser::Page : public QWebEnginePage
{
public:
    explicit Page(CWebBrowser *browser)
        : QWebEnginePage(WebBridge::profile(), browser)
        , m_browser(browser)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool /*isMainFrame*/) override
    {
        bool cancel = false;
        // Only link clicks and form submissions count as user actions; every other navigation type
        // does not.
        const bool userAction = type == NavigationTypeLinkClicked || type == NavigationTypeFormSubmitted;
        emit m_browser->BeforeNavigate2(m_browser, url, userAction, &cancel);
        // The engine loads the page only when no handler has set cancel during the emit.
        return !cancel;
    }

    QWebEnginePage *createWindow(WebWindowType /*type*/) override
    {
        QWebEnginePage *page = nullptr;
        // A handler may supply the page for the new window; with none, null is returned and no
        // window is created.
        emit m_browser->NewWindow2(m_browser, &page);
        return page;
    }

private:
    CWebBrowser *m_browser;
};

CWebBrowser::CWebBrowser(IBrowserView *view, IBrowserCodes *codes, int id, QWidget *parent)
    : QWebEngineView(parent)
    , m_view(view)
    , m_codes(codes)
{
    setObjectName(QString::number(id));
    setAcceptDrops(true);
    setPage(new Page(this));
    connect(page(), &QWebEnginePage::loadingChanged, this, &CWebBrowser::onLoadingChanged);
    connect(page(), &QWebEnginePage::linkHovered, this, &CWebBrowser::StatusTextChange);

    // After printing, the timer checks every five seconds and goes back online once the view
    // reports being in the foreground.
    m_restoreOnline.setInterval(5000);
    connect(&m_restoreOnline, &QTimer::timeout, this, [this] {
        if (m_view->IsForeground()) {
            m_restoreOnline.stop();
            SetOffline(FALSE);
        }
    });
}

CWebBrowser::~CWebBrowser()
{
    // The page goes before the view it draws into.
    delete page();
}

void CWebBrowser::Navigate(const QString &url)
{
    // Every Navigate marks the next navigation as the program's own, which the host lets through
    // offline, and records the address that DocumentComplete is compared against.
    m_bOfflineNext = 1;
    m_strRequestedURL = url;
    m_bModifiedByProgram = 0;
    if (url.isEmpty() || url == u"about:blank") {
        // A blank request loads nothing when the page is already blank.
        if (GetLocationURL() == u"about:blank")
            return;
        load(QUrl(QStringLiteral("about:blank")));
        return;
    }
    // A path starting with "/" is loaded as a local file; anything else is read as a URL.
    load(url.startsWith(u'/') ? QUrl::fromLocalFile(url) : QUrl(url));
}

QString CWebBrowser::LocationOf(const QUrl &url)
{
    if (url.isLocalFile())
        return url.toLocalFile();
    return url.toString();
}

QString CWebBrowser::GetLocationURL() const
{
    return LocationOf(page()->url());
}

void CWebBrowser::Refresh()
{
    triggerPageAction(QWebEnginePage::Reload);
}

void CWebBrowser::SetOffline(BOOL offline)
{
    WebBridge::interceptor()->setOffline(offline);
}

BOOL CWebBrowser::IsOffline()
{
    return WebBridge::interceptor()->isOffline();
}

void CWebBrowser::Print()
{
    // Printing switches the shared interceptor offline; m_restoreOnline is started afterwards
    // whether or not the dialog was accepted.
    if (!IsOffline())
        SetOffline(TRUE);
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), this);
    if (Prompt::Run(dialog) == QDialog::Accepted) {
        // The engine prints in the background; the printer lives until it is done.
        m_printer = std::move(printer);
        connect(this, &QWebEngineView::printFinished, this, [this] { m_printer.reset(); },
                Qt::SingleShotConnection);
        print(m_printer.get());
    }
    m_restoreOnline.start();
}

void CWebBrowser::PrintPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, &CWebBrowser::PrintAndWait);
    Prompt::Run(preview);
}

bool CWebBrowser::PrintAndWait(QPrinter *printer)
{
    bool success = false;
    // The result is true only when the wait reports completion and the engine reported a
    // successful print.
    const bool finished = WebBridge::wait(
        [&](const std::function<void()> &done) {
            connect(this, &QWebEngineView::printFinished, this,
                    [&success, done](bool ok) {
                        success = ok;
                        done();
                    },
                    Qt::SingleShotConnection);
            print(printer);
        },
        WebBridge::kPrintTimeout);
    return finished && success;
}

BOOL CWebBrowser::SetDesignMode(BOOL on)
{
    if (GetLocationURL().isEmpty())
        return FALSE;
    // Turning design mode on also stores the document's HTML once as the modified baseline; the
    // script returns the resulting mode, so success means the page really took the requested mode.
    const auto mode = WebBridge::evaluate(page(), kSetDesignMode.arg(on ? u"true" : u"false"));
    return mode && mode->toString() == (on ? u"on" : u"off");
}

void CWebBrowser::SetDesignModeAsync(bool on, const std::function<void(bool)> &done)
{
    if (GetLocationURL().isEmpty()) {
        done(false);
        return;
    }
    WebBridge::run(page(), kSetDesignMode.arg(on ? u"true" : u"false"),
                   [done, on](const QVariant &mode) { done(mode.toString() == (on ? u"on" : u"off")); });
}

BOOL CWebBrowser::IsDesignMode()
{
    if (GetLocationURL().isEmpty())
        return FALSE;
    const auto mode = WebBridge::evaluate(page(), QStringLiteral("document.designMode"));
    return mode && mode->toString() == u"on";
}

BOOL CWebBrowser::IsLoading() const
{
    // Uninitialized and complete count as not loading; every state in between counts as loading.
    return m_readyState != READYSTATE_UNINITIALIZED && m_readyState != READYSTATE_COMPLETE;
}

BOOL CWebBrowser::GetDocumentTitle(QString &out) const
{
    if (IsLoading())
        return FALSE;
    out = page()->title();
    // The engine names an untitled page after its address.
    const QUrl url = page()->url();
    if (out == url.toString() || out == url.toString(QUrl::RemoveScheme).mid(2) || out == url.fileName())
        out.clear();
    return !out.isEmpty();
}

BOOL CWebBrowser::GetHtmlForSave(QString &out)
{
    const auto html = WebBridge::evaluate(page(), kReadHtml);
    // Without an html element the script returns null, which ends the save.
    if (!html || html->isNull() || !html->isValid())
        return FALSE;
    // The charset the paper was opened in is preferred, then the default; characters it cannot
    // hold are encoded by HtmlSaveText before the title and charset are placed.
    QString charset = m_codes->OpenCharset();
    if (charset.isEmpty())
        charset = m_codes->DefaultCharset();
    // The text is appended to out, so anything the caller put there stays in front of it.
    out += HtmlSaveText::EncodeUnmappableChars(html->toString(), encodableIn(m_codes, charset));
    if (out.isEmpty())
        return FALSE;
    out = HtmlSaveText::PlaceTitleAndCharset(out, charset);
    return TRUE;
}

BOOL CWebBrowser::IsModified()
{
    // Program-made changes count as modified without asking the page; otherwise the page compares
    // its HTML with the baseline, which exists only once design mode has been turned on.
    if (m_bModifiedByProgram)
        return TRUE;
    const auto changed = WebBridge::evaluate(page(), kIsModified);
    return changed && changed->toBool();
}

void CWebBrowser::ClearModified()
{
    m_bModifiedByProgram = 0;
    // Clearing moves the page's baseline to its current HTML rather than removing it.
    WebBridge::evaluate(page(), kClearModified);
}

IPageFind *CWebBrowser::Finder()
{
    // The finder and the editing object are each made on first use and parented to this view.
    if (!m_finder)
        m_finder = new PageFind(this);
    return m_finder;
}

IHtmlEditing *CWebBrowser::Editing()
{
    if (!m_editing)
        m_editing = new HtmlEditing(page(), this);
    return m_editing;
}

void CWebBrowser::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        // The state before a load is kept so that a load the host cancels can restore it.
        m_stateBeforeLoad = m_readyState;
        m_readyState = READYSTATE_LOADING;
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        // A navigation the host cancelled: the old page stays as it was.
        m_readyState = m_stateBeforeLoad;
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus: {
        // A failed load also counts as complete, so both completion signals fire for it as well.
        m_readyState = READYSTATE_COMPLETE;
        const QString url = LocationOf(info.url());
        emit NavigateComplete2(this, url);
        emit DocumentComplete(this, url);
        break;
    }
    }
}

bool CWebBrowser::event(QEvent *event)
{
    // The engine draws into a child widget, which receives the drops.
    if (event->type() == QEvent::ChildAdded) {
        // Every widget child added later gets this view as its event filter, so drags and drops
        // reach eventFilter.
        if (QObject *child = static_cast<QChildEvent *>(event)->child(); child->isWidgetType())
            child->installEventFilter(this);
    }
    return QWebEngineView::event(event);
}

QStringList CWebBrowser::droppedFiles(const QMimeData *mime) const
{
    QStringList paths;
    if (!mime->hasUrls())
        return paths;
    // One non-local URL rejects the whole drop, so a mixed drop is left to the engine.
    for (const QUrl &url : mime->urls()) {
        if (!url.isLocalFile())
            return {};
        paths += url.toLocalFile();
    }
    return paths;
}

bool CWebBrowser::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // Drags carrying only local files are accepted here; any other drag passes on to the
        // engine.
        if (droppedFiles(drag->mimeData()).isEmpty())
            break;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList paths = droppedFiles(drop->mimeData());
        if (paths.isEmpty())
            break;
        drop->acceptProposedAction();
        emit FilesDropped(paths);
        return true;
    }
    default:
        break;
    }
    return QWebEngineView::eventFilter(watched, event);
}

void CWebBrowser::contextMenuEvent(QContextMenuEvent *event)
{
    // Only the editing actions: the engine's own menu would save, open and
    // navigate around the program's rules. A page being edited offers the
    // frame's HTML editing commands.
    QMenu menu(this);
    if (m_view->IsHtmlEdit()) {
        m_view->Commands().FillMenu(&menu, HtmlEditMarkup::ContextMenuLayout(page()->hasSelection()));
        menu.exec(event->globalPos());
        return;
    }
    for (const auto action : {QWebEnginePage::Undo, QWebEnginePage::Redo, QWebEnginePage::Cut, QWebEnginePage::Copy,
                              QWebEnginePage::Paste, QWebEnginePage::SelectAll}) {
        // In the plain menu, a separator splits Undo and Redo from the clipboard actions.
        if (action == QWebEnginePage::Cut)
            menu.addSeparator();
        menu.addAction(pageAction(action));
    }
    menu.exec(event->globalPos());
}
