#include "editors/web/CWebBrowser.h"

#include "editors/HtmlEditMarkup.h"
#include "editors/IBrowserCodes.h"
#include "editors/IBrowserView.h"
#include "editors/web/HtmlEditing.h"
#include "editors/web/PageFind.h"
#include "editors/web/WebBridge.h"
#include "platform/gui/CommandTable.h"
#include "platform/gui/Prompt.h"
#include "platform/print/PrintSystem.h"
#include "store/HtmlSaveText.h"
#include "store/PaperText.h"
#include "store/codec/PaperCharset.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHash>
#include <QMenu>
#include <QMimeData>
#include <QPaintEngine>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QThread>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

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
    auto known = std::make_shared<QHash<char32_t, bool>>();
    return [codes, charset, known](char32_t c) {
        const auto found = known->constFind(c);
        if (found != known->constEnd())
            return *found;
        QByteArray bytes;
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
        const bool userAction = type == NavigationTypeLinkClicked || type == NavigationTypeFormSubmitted;
        emit m_browser->BeforeNavigate2(m_browser, url, userAction, &cancel);
        return !cancel;
    }

    QWebEnginePage *createWindow(WebWindowType /*type*/) override
    {
        IWebBrowser *popup = nullptr;
        emit m_browser->NewWindow2(m_browser, &popup);
        auto *browser = qobject_cast<CWebBrowser *>(popup);
        return browser ? browser->page() : nullptr;
    }

private:
    CWebBrowser *m_browser;
};

// The engine's view: it draws into a child widget of its own, which
// receives the drops, and its context menu is the browser's.
class CWebBrowser::View : public QWebEngineView
{
public:
    explicit View(CWebBrowser *browser)
        : QWebEngineView(browser)
        , m_browser(browser)
    {
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            if (QObject *child = static_cast<QChildEvent *>(event)->child(); child->isWidgetType())
                child->installEventFilter(m_browser);
        }
        return QWebEngineView::event(event);
    }

    void contextMenuEvent(QContextMenuEvent *event) override { m_browser->showContextMenu(event->globalPos()); }

private:
    CWebBrowser *m_browser;
};

CWebBrowser::CWebBrowser(IBrowserView *frame, IBrowserCodes *codes, int id, QWidget *parent)
    : IWebBrowser(parent)
    , m_frame(frame)
    , m_codes(codes)
    , m_view(new View(this))
{
    setObjectName(QString::number(id));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);
    m_view->setAcceptDrops(true);
    m_view->setPage(new Page(this));
    connect(page(), &QWebEnginePage::loadingChanged, this, &CWebBrowser::onLoadingChanged);
    connect(page(), &QWebEnginePage::linkHovered, this, &CWebBrowser::StatusTextChange);

    m_restoreOnline.setInterval(5000);
    connect(&m_restoreOnline, &QTimer::timeout, this, [this] {
        if (m_frame->IsForeground()) {
            m_restoreOnline.stop();
            SetOffline(FALSE);
        }
    });
}

CWebBrowser::~CWebBrowser()
{
    FinishPrint();
    // The page goes before the view it draws into.
    delete page();
}

QWebEnginePage *CWebBrowser::page() const
{
    return m_view->page();
}

QWebEngineView *CWebBrowser::view() const
{
    return m_view;
}

void CWebBrowser::Navigate(const QString &url)
{
    m_bOfflineNext = 1;
    m_strRequestedURL = url;
    m_bModifiedByProgram = 0;
    if (url.isEmpty() || url == u"about:blank") {
        if (GetLocationURL() == u"about:blank")
            return;
        m_view->load(QUrl(QStringLiteral("about:blank")));
        return;
    }
    m_view->load(url.startsWith(u'/') ? QUrl::fromLocalFile(url) : QUrl(url));
}

QString CWebBrowser::GetLocationURL() const
{
    return LocationOf(page()->url());
}

QUrl CWebBrowser::Url() const
{
    return page()->url();
}

void CWebBrowser::Refresh()
{
    m_view->triggerPageAction(QWebEnginePage::Reload);
}

void CWebBrowser::Print()
{
    if (!IsOffline())
        SetOffline(TRUE);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(JobTitle());
    QPrintDialog dialog(&printer, this);
    // The engine makes the pages in the background; nothing waits here.
    if (Prompt::Run(dialog) == QDialog::Accepted)
        StartPrint(&printer, [](bool) {});
    m_restoreOnline.start();
}

void CWebBrowser::PrintPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(JobTitle());
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, &CWebBrowser::PrintAndWait);
    Prompt::Run(preview);
}

bool CWebBrowser::PrintAndWait(QPrinter *printer)
{
    // Shared: a wait that ran out is not there for the answer.
    const auto success = std::make_shared<bool>(false);
    const bool finished = WebBridge::wait(
        [&](const std::function<void()> &done) {
            StartPrint(printer, [success, done](bool ok) {
                *success = ok;
                done();
            });
        },
        WebBridge::kPrintTimeout);
    return finished && *success;
}

void CWebBrowser::FinishPrint()
{
    // The engine would go on printing for a page that is gone, and fall
    // over as the program ends: a print under way is waited for.
    if (m_printsUnderWay == 0)
        return;
    QObject guard;
    WebBridge::wait([&](const std::function<void()> &done) { connect(this, &CWebBrowser::printsEnded, &guard, done); },
                    WebBridge::kPrintTimeout);
}

QString CWebBrowser::JobTitle() const
{
    QString title;
    return GetDocumentTitle(title) ? title : PaperName();
}

QString CWebBrowser::PaperName() const
{
    const QString name = QFileInfo(GetLocationURL()).completeBaseName();
    return name.isEmpty() ? QStringLiteral("Vopa") : name;
}

void CWebBrowser::StartPrint(QPrinter *printer, const std::function<void(bool)> &done)
{
    // A preview's pages are drawn as the engine draws them.
    if (printer->paintEngine()->type() == QPaintEngine::Picture) {
        connect(m_view, &QWebEngineView::printFinished, this, done, Qt::SingleShotConnection);
        m_view->print(printer);
        return;
    }
    ++m_printsUnderWay;
    const QPointer<CWebBrowser> self(this);
    const QPointer<QWidget> window(this->window());
    // The print ends: the user is told what went wrong (after the engine's
    // own work, in the main window), and a wait for it ends.
    const auto ended = [self, window, done](const QString &failure) {
        if (!failure.isEmpty()) {
            QMetaObject::invokeMethod(
                qApp, [window, failure] { Prompt::Warning(window, failure); }, Qt::QueuedConnection);
        }
        done(failure.isEmpty());
        if (self && --self->m_printsUnderWay == 0)
            emit self->printsEnded();
    };
    // The engine's own PDF keeps the page's text as text in its fonts, so a
    // PDF file can be searched and copied from, and the print system gets
    // one copy of the pages: the copies are its to make.
    if (printer->outputFormat() == QPrinter::PdfFormat) {
        const QString file = QDir::toNativeSeparators(printer->outputFileName());
        connect(
            m_view, &QWebEngineView::pdfPrintingFinished, this,
            [ended, file](const QString &, bool ok) { ended(ok ? QString() : PrintSystem::PdfFailedMessage(file)); },
            Qt::SingleShotConnection);
        m_view->printToPdf(printer->outputFileName(), printer->pageLayout(), printer->pageRanges());
        return;
    }
    const PrintSystem::Job job = PrintSystem::JobFor(*printer);
    const QString name = PaperName();
    m_view->printToPdf(
        [job, name, ended](const QByteArray &pdf) {
            if (pdf.isEmpty()) {
                ended(PrintSystem::FailureMessage(job.printer, {PrintSystem::Failure::NotHandedOver, 0, {}}, {}));
                return;
            }
            // The print system may take its time: the window goes on meanwhile.
            auto result = std::make_shared<PrintSystem::Result>();
            QThread *worker = QThread::create([job, pdf, result] { *result = PrintSystem::Submit(job, pdf); });
            QObject::connect(worker, &QThread::finished, qApp, [worker, job, pdf, name, result, ended] {
                worker->deleteLater();
                ended(result->Accepted() ? QString()
                                         : PrintSystem::FailureMessage(job.printer, *result, PrintSystem::KeepPdf(pdf, name)));
            });
            worker->start();
        },
        printer->pageLayout(), printer->pageRanges());
}

BOOL CWebBrowser::SetDesignMode(BOOL on)
{
    if (GetLocationURL().isEmpty())
        return FALSE;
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
    if (!html || html->isNull() || !html->isValid())
        return FALSE;
    QString charset = m_codes->OpenCharset();
    if (charset.isEmpty())
        charset = m_codes->DefaultCharset();
    // The engine hands its page back with LF line breaks; the frame keeps a
    // page's text with CR LF, as it read it, and writes it back in the
    // paper's own line breaks. A NUL the engine took in with pasted or
    // dropped text would be a zero byte in the file, which its next opening
    // takes for data: it is written as U+FFFD (a reference where the code
    // lacks it), which is what a page's reader makes of one.
    const QString page = PaperCharset::PageText(PaperText::ToCrLf(html->toString()));
    out += HtmlSaveText::EncodeUnmappableChars(page, encodableIn(m_codes, charset));
    if (out.isEmpty())
        return FALSE;
    out = HtmlSaveText::PlaceTitleAndCharset(out, charset);
    return TRUE;
}

BOOL CWebBrowser::IsModified()
{
    if (m_bModifiedByProgram)
        return TRUE;
    // A page that cannot answer now (another wait runs, or it hangs) may
    // hold typing: it is never taken for one that is saved.
    const auto changed = WebBridge::evaluate(page(), kIsModified);
    return !changed || changed->toBool();
}

void CWebBrowser::ClearModified()
{
    m_bModifiedByProgram = 0;
    WebBridge::evaluate(page(), kClearModified);
}

bool CWebBrowser::IsWaitedFor() const
{
    return WebBridge::isWaiting();
}

std::optional<QVariant> CWebBrowser::Evaluate(const QString &script)
{
    return WebBridge::evaluate(page(), script);
}

IPageFind *CWebBrowser::Finder()
{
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
        m_stateBeforeLoad = m_readyState;
        m_readyState = READYSTATE_LOADING;
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        // A navigation the host cancelled: the old page stays as it was.
        m_readyState = m_stateBeforeLoad;
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus: {
        m_readyState = READYSTATE_COMPLETE;
        const QString url = LocationOf(info.url());
        emit NavigateComplete2(this, url);
        emit DocumentComplete(this, url);
        break;
    }
    }
}

QStringList CWebBrowser::droppedFiles(const QMimeData *mime) const
{
    QStringList paths;
    if (!mime->hasUrls())
        return paths;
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
    return IWebBrowser::eventFilter(watched, event);
}

void CWebBrowser::showContextMenu(const QPoint &at)
{
    // Only the editing actions: the engine's own menu would save, open and
    // navigate around the program's rules. A page being edited offers the
    // frame's HTML editing commands.
    QMenu menu(this);
    if (m_frame->IsHtmlEdit()) {
        m_frame->Commands().FillMenu(&menu, HtmlEditMarkup::ContextMenuLayout(page()->hasSelection()));
        menu.exec(at);
        return;
    }
    for (const auto action : {QWebEnginePage::Undo, QWebEnginePage::Redo, QWebEnginePage::Cut, QWebEnginePage::Copy,
                              QWebEnginePage::Paste, QWebEnginePage::SelectAll}) {
        if (action == QWebEnginePage::Cut)
            menu.addSeparator();
        menu.addAction(m_view->pageAction(action));
    }
    menu.exec(at);
}
