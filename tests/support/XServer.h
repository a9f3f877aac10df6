#pragma once

#include "tests/support/XDisplay.h"

#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>

// An X server of the test's own (Xvfb), started by the test and ended with
// it, for the desktop-bridge tests. Where none can start, display() is
// empty and the test skips with skipReason().
class XServer : public XDisplay
{
public:
    // screen: the size of the server's one screen (its root window).
    explicit XServer(const QSize &screen = QSize(1280, 1024));
    ~XServer() override;
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    bool isRunning() const override { return !m_display.isEmpty(); }
    QString display() const override { return m_display; }
    QString skipReason() const override { return m_reason; }
    QProcessEnvironment environment() const override;
    // The server ends under its programs, as a display goes away (a killed
    // X server, a lost ssh -X connection).
    void stop();
    // The monitors that cut the screen up, as RandR's monitors do where a
    // laptop has another monitor beside, above or below it: the screen's
    // parts outside them are on no monitor, as the gaps of monitors of
    // different sizes are. Where xrandr is missing it does nothing and
    // answers false, with skipReason() saying so.
    bool setMonitors(const QList<QRect> &monitors);

    // What a window manager sees on the display a program runs on (its
    // DISPLAY): the windows on the root from the lowest to the highest, and
    // the window one is transient for (0 for none).
    static QList<quint32> stackingOrder(const QByteArray &display);
    static quint32 transientFor(const QByteArray &display, quint32 window);

    // A plain top-level window of a client of the test's own, with the
    // title, class and process a program's window carries; it takes the
    // input focus when made.
    class Window
    {
    public:
        Window(const XServer &server, const QByteArray &title, const QByteArray &windowClass, quint32 pid,
               const QRect &frame = QRect(40, 50, 300, 200));
        ~Window();
        Window(const Window &) = delete;
        Window &operator=(const Window &) = delete;

        quint32 id() const { return m_window; }
        // What a window manager does: names the active window on the root.
        void announceActive(quint32 window);
        // What a toolkit's window (a terminal's) does as the user types
        // into it: names the server's time now as the time of the user's
        // last action in it (_NET_WM_USER_TIME), by which a window manager
        // with focus-stealing prevention judges another program's request
        // to take the keyboard.
        void tookTyping();

    private:
        quint32 atom(const char *name);
        void setProperty(quint32 window, quint32 property, quint32 type, quint8 format, quint32 length,
                         const void *data);
        void sync();

        struct xcb_connection_t *m_c = nullptr;
        quint32 m_root = 0;
        quint32 m_window = 0;
    };

    // A panel of the desktop along an edge of the screen or of a monitor
    // (a dock window of a client of the test's own, with the process it
    // names), which keeps the strip it stands on for itself
    // (_NET_WM_STRUT_PARTIAL, measured from that edge of the whole screen,
    // and _NET_WM_STRUT), as a taskbar does.
    class Panel
    {
    public:
        Panel(const XServer &server, const QRect &rect, Qt::Edge edge, quint32 pid);
        ~Panel();
        Panel(const Panel &) = delete;
        Panel &operator=(const Panel &) = delete;

        quint32 id() const { return m_window; }

    private:
        struct xcb_connection_t *m_c = nullptr;
        quint32 m_window = 0;
    };

private:
    void start(const QString &xvfb, int number, const QSize &screen);

    QProcess m_server;
    QString m_display;
    QString m_reason;
};
