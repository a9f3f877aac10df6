#pragma once

#include "platform/ipc/IpcMessage.h"

#include <QList>
#include <QMainWindow>

class CQorbinApp;
class CQorbinView;
class IpcEndpoint;

// The print tool's frame (the main program's frame has the same name in its
// own program, hence the namespace). Other programs find it by its class
// "QORBIN_CLASS" and give it orders with WM_VOPA_PRINTCOMMAND. It is hidden
// while the tool waits for orders and shown while a preview is open.
namespace Qorbin {

class CMainFrame : public QMainWindow
{
    Q_OBJECT

public:
    explicit CMainFrame(CQorbinApp &app);
    ~CMainFrame() override;

    CQorbinView &View() const { return *m_view; }
    // Registers the frame's endpoint, once the file is read: only then can
    // the main program find it, which tells the main program the hand-off
    // file was taken.
    bool RegisterEndpoint();
    IpcEndpoint *Endpoint() const { return m_endpoint; }

    // An order of WM_VOPA_PRINTCOMMAND; lParam names the window to answer,
    // which must belong to the process that gave the order.
    LRESULT OnPrintCommand(WPARAM order, LPARAM caller, qint64 senderPid);
    void BringToFront();

    // Leaves the preview: a driven tool hides and waits, a standalone one
    // ends.
    void OnEndPrintPreview();
    // The preview's and the menu's print command.
    void OnFilePrint();
    void OnFilePrintPreview();
    // The printer set-up, after which the title and the pages (an open
    // preview's too) are those of the printer and the paper it chose; the
    // window that ordered the tool is told, as after an ordered set-up.
    void OnFilePrintSetup();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildMenu();
    void ShowTopmost();
    // The message refusing an order for now (a dialog or message box of the
    // tool is open, or a preview for the set-up and the print); 0 when the
    // order may run.
    int RefusalOf(WPARAM order) const;
    // The orders that came while pages were being made, in their order.
    void RunDeferredOrders();
    // WM_QUIT: the tool ends after what runs now.
    void Quit();

    struct DeferredOrder
    {
        WPARAM order;
        LPARAM caller;
        qint64 senderPid;
    };

    CQorbinApp &m_app;
    CQorbinView *m_view = nullptr;
    IpcEndpoint *m_endpoint = nullptr;
    QList<DeferredOrder> m_deferred;
};

} // namespace Qorbin
