#pragma once

#include "common/Messages.h"
#include "dadided/CFolderSet.h"
#include "platform/HookKeyTable.h"
#include "platform/ipc/IpcMessage.h"
#include "platform/gui/Prompt.h"

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <memory>

class CaptureSequence;
class CSelectDlg;
class IpcEndpoint;
class QMenu;
class QSystemTrayIcon;

// The hidden station window of the resident capture station, and with
// m_bOneShot the window of a one-shot capture process. It owns the tray icon
// and its menu, takes every message the other programs send the station,
// turns menu commands and hot keys into requests to the main program, and
// hands the capture work to its CaptureSequence. Other programs reach it
// through its endpoint, titled "VOPA_DADIDED".
class CMainWnd : public QWidget, public Dadided::CFolderSet
{
    Q_OBJECT

public:
    // Tray-menu and hot-key commands.
    enum Command : int {
        ID_CAPTURE = 32771,
        ID_CLEAR_HISTORY = 32774,
        ID_FREE_TEXT = 32775,
        ID_NEW_BOOKMARK = 32776,
        ID_NEW_PAPER = 32787,
        ID_CAPTURE_TEXT = 33121,
        ID_CAPTURE_SETTINGS = 33122,
        ID_EXIT = 33123,
        ID_FIXED_PHRASES = 33185,
        ID_CONTINUE = 33186,
        ID_RECENT_FIRST = 33085,
        ID_RECENT_LAST = 33093,
    };

    explicit CMainWnd(bool oneShot = false);
    ~CMainWnd() override;

    // OnCreate: the endpoint, the box list, the tray icon and the hot keys.
    // False when the window cannot be made.
    bool Create();
    // OnDestroy: runs once, when the window goes.
    void OnDestroy();

    WindowId windowId() const;
    bool IsOneShot() const { return m_bOneShot; }
    CaptureSequence &Capture() { return *m_capture; }
    void SetCapture(std::unique_ptr<CaptureSequence> capture);

    // The window a capture, fixed phrase or free text works on: an X window
    // of another program, 0 when none is known.
    quint32 CaptureSource() const { return m_hCaptureSource; }
    void SetCaptureSource(quint32 window) { m_hCaptureSource = window; }

    // Every request to the main program: post to its window, or start it
    // with the arguments when none runs. With toggle, a main window in front
    // is closed instead.
    static void SendToMainFrame(UINT message, WPARAM wParam, const QStringList &arguments, bool toggle);

    // The commands of the tray menu and the hot keys.
    void OnCommand(int id);
    void OnNewPaper();
    void OnContinueEdit();
    void OnRecentPaper(int id);
    void OnClearHistory();
    void OnNewBookmark();
    void OnCaptureSettings();

    // The tray menu as it is shown now (for the tray icon and the tests).
    QMenu *BuildTrayMenu();

    // A message box over the capture source with the program's title;
    // detailId, where given, names the text that stands under it.
    Prompt::Answer DadidedMessageBox(int stringId, Prompt::Icon icon, int detailId = 0);
    // The notice after a capture, shown by a process of its own;
    // afterShownMs: once the notice before it has been shown that long.
    static void ShowDadidedMessage(bool success, const QString &text = {}, const QString &detail = {},
                                   const QString &path = {}, int afterShownMs = 0);
    // The cover over the capture source while the box chooser is open.
    bool SetScreenLock(bool lay);
    // Opens the box chooser over the capture source; its answer comes back
    // as pendingMessage (1, box index or -1).
    void OpenBoxChooser(UINT pendingMessage);

    // Reads the hot-key table and has the hook program take it.
    void InstallHookKeys();
    // Starts the hook program and tells it this window.
    void RegisterWithHooker();
    WindowId HookerWindow() const { return m_hHookerWnd; }

    // The message handler of the window, also for messages from other
    // programs (foreign: numbers only, and only the accepted ones).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam, const QByteArray &data = {},
                       bool foreign = false);

    // The messages other programs may send the station.
    static const QSet<UINT> &ForeignMessages();

signals:
    // A hot key reached the station, before its command runs.
    void hotKeyReceived(UINT message);
    // The window went: the process ends with it.
    void stationClosed();

protected:
    bool event(QEvent *event) override;

private:
    void AddTrayIcon();
    void OnDropWindow(WPARAM code, LPARAM value);
    LRESULT OnDropData(WPARAM wParam, LPARAM lParam, const QByteArray &data);
    LRESULT OnAskSaveFormat();
    LRESULT OnHookKey(UINT message);
    void OnHookerWindow(WindowId hooker);
    void OnDadidedExit(WPARAM wParam);
    // The hook program's window as it told it, else as it is found.
    WindowId Hooker() const;
    void StartLowLevelHooker();
    void StopHooker();
    void EndFastStartFrames();
    void RememberCaptureSource();
    QString ForegroundClass() const;

    const bool m_bOneShot;
    bool m_bSkipNextDrop = false;
    WindowId m_hDropWnd = 0;
    bool m_bCloseDropPending = false;
    quint32 m_hCaptureSource = 0;
    WindowId m_hHookerWnd = 0;
    bool m_bDestroyed = false;

    IpcEndpoint *m_endpoint = nullptr;
    QSystemTrayIcon *m_trayIcon = nullptr;
    QPointer<CSelectDlg> m_pSelectDlg;
    QPointer<QWidget> m_screenLock;
    std::unique_ptr<CaptureSequence> m_capture;
};
