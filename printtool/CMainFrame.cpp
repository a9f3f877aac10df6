#include "printtool/CMainFrame.h"

#include "common/Names.h"
#include "common/StringTable.h"
#include "platform/gui/ScreenFit.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "printtool/CQorbinApp.h"
#include "printtool/CQorbinView.h"
#include "printtool/PrintProgress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>

namespace {

constexpr int kSetupBusyId = 61451;     // a dialog of the tool is open
constexpr int kPreviewBusyId = 61453;   // a preview is open
constexpr int kAlreadyPreviewId = 61454;

} // namespace

namespace Qorbin {

CMainFrame::CMainFrame(CQorbinApp &app) : m_app(app)
{
    m_view = new CQorbinView(app, *this);
    setCentralWidget(m_view);
    BuildMenu();
    // Its size where the screen it opens on holds it, else as large as that
    // screen.
    ScreenFit::CentreWhereThePointerIs(this, QSize(800, 900));
    connect(&m_view->Progress(), &PrintProgress::idle, this, &CMainFrame::RunDeferredOrders, Qt::QueuedConnection);
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::BuildMenu()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction *print = file->addAction(QStringLiteral("印刷(&P)..."), this, &CMainFrame::OnFilePrint);
    print->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    file->addAction(QStringLiteral("印刷ﾌﾟﾚﾋﾞｭｰ(&V)"), this, &CMainFrame::OnFilePrintPreview);
    file->addAction(QStringLiteral("ﾌﾟﾘﾝﾀの設定(&R)..."), this, &CMainFrame::OnFilePrintSetup);
    file->addSeparator();
    file->addAction(QStringLiteral("ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)"), this, [] { CQorbinApp::PostQuit(); });
}

bool CMainFrame::RegisterEndpoint()
{
    if (!m_endpoint) {
        m_endpoint = new IpcEndpoint(VopaNames::kQorbinClass, windowTitle(), this, this);
        m_endpoint->setAcceptedMessages({WM_VOPA_PRINTCOMMAND, WM_QUIT});
        connect(this, &QWidget::windowTitleChanged, m_endpoint, &IpcEndpoint::setTitle);
    }
    return m_endpoint->isListening();
}

int CMainFrame::RefusalOf(WPARAM order) const
{
    if (QApplication::activeModalWidget())
        return kSetupBusyId;
    if (order != PRINT_ORDER_PREVIEW && isVisible())
        return kPreviewBusyId;
    return 0;
}

LRESULT CMainFrame::OnPrintCommand(WPARAM order, LPARAM caller, qint64 senderPid)
{
    const bool command = order == PRINT_ORDER_SETUP || order == PRINT_ORDER_PREVIEW || order == PRINT_ORDER_PRINT;
    // While pages are being made the order waits for them.
    if (command && m_view->Progress().IsBusy()) {
        m_deferred.append({order, caller, senderPid});
        return 1;
    }
    // Answers go only to a window of the process that gave the order.
    const auto callerWindow = WindowId(caller);
    const bool own = senderPid != 0 && callerWindow != 0 && GetWindowProcessId(callerWindow) == senderPid;
    m_view->m_hCallerWnd = own ? callerWindow : 0;

    if (const int refusal = command ? RefusalOf(order) : 0) {
        CQorbinApp::MessageBox(LoadString(refusal));
        return 0;
    }
    switch (order) {
    case PRINT_ORDER_SETUP:
        m_view->ApplyPrintSettings();
        OnFilePrintSetup();
        return 1;
    case PRINT_ORDER_PREVIEW:
        if (isVisible())
            CQorbinApp::MessageBox(LoadString(kAlreadyPreviewId));
        else
            m_view->ApplyPrintSettings();
        OnFilePrintPreview();
        return 1;
    case PRINT_ORDER_PRINT:
        m_view->ApplyPrintSettings();
        m_view->PrintDirect();
        return 1;
    case PRINT_ORDER_PRESENCE:
        return PRINT_PRESENT;
    default:
        return 1;
    }
}

void CMainFrame::RunDeferredOrders()
{
    while (!m_deferred.isEmpty() && !m_view->Progress().IsBusy()) {
        const DeferredOrder next = m_deferred.takeFirst();
        OnPrintCommand(next.order, next.caller, next.senderPid);
    }
}

void CMainFrame::BringToFront()
{
    raise();
    activateWindow();
}

void CMainFrame::ShowTopmost()
{
    if (!(windowFlags() & Qt::WindowStaysOnTopHint))
        setWindowFlag(Qt::WindowStaysOnTopHint);
    show();
    if (m_endpoint)
        m_endpoint->setVisible(true);
    BringToFront();
}

void CMainFrame::OnFilePrintPreview()
{
    m_view->ShowPreview();
    ShowTopmost();
}

void CMainFrame::OnFilePrintSetup()
{
    m_app.OnFilePrintSetup();
    // The set-up wrote the section and changed the printer: what the window
    // shows follows them, as the print will, and so does the print dialog
    // that ordered the preview, which would otherwise print and write back
    // the paper it showed before.
    m_view->ApplyPrintSettings();
    if (m_view->m_hCallerWnd)
        PostMessage(m_view->m_hCallerWnd, WM_COMMAND, ID_PRINT_SETUPDONE, 0);
}

void CMainFrame::OnFilePrint()
{
    // Leaving the preview for the print: the tool ends after the job.
    if (isVisible())
        hide();
    m_view->ApplyPrintSettings();
    m_view->PrintDirect();
}

void CMainFrame::OnEndPrintPreview()
{
    if (m_app.m_bDriven) {
        hide();
        if (m_endpoint)
            m_endpoint->setVisible(false);
        return;
    }
    CQorbinApp::PostQuit();
}

bool CMainFrame::event(QEvent *event)
{
    if (event->type() != WindowMessageEvent::eventType())
        return QMainWindow::event(event);
    auto *message = static_cast<WindowMessageEvent *>(event);
    if (message->message() == WM_VOPA_PRINTCOMMAND)
        message->setResult(OnPrintCommand(message->wParam(), message->lParam(), message->senderPid()));
    else if (message->message() == WM_QUIT)
        Quit();
    return true;
}

void CMainFrame::Quit()
{
    // Pages being laid out or previewed for nobody stop at once.
    m_view->Progress().RequestStop();
    m_deferred.clear();
    CQorbinApp::PostQuit();
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    event->ignore();
    OnEndPrintPreview();
}

} // namespace Qorbin
