#pragma once

#include <QObject>
#include <QRect>

#include <optional>

class QWidget;

class UserMoveWatch;

// What of the main window's placement is the user's. The placement read
// from the settings stays what is stored while the window only shows it:
// fitted to the screens of the day (another monitor, size or scale),
// placed again by the window manager (kwin does after the window's first
// paint, and as another window maps), or maximised by the window manager as
// it maps it (mutter does with a window nearly as large as the screen). A
// move or resize the user makes through the window manager replaces it
// (UserMoveWatch tells it), as does a placement the user asks of the
// program; only a maximise the program or the user asked for is stored as
// one. What comes as the window maps or changes its state, before it paints
// again, is the window manager's in any case.
class UserPlacement : public QObject
{
public:
    explicit UserPlacement(QWidget *window);

    // The first show applies stored, the settings' placement, with zoom.
    void Shown(const QRect &stored, int zoom);
    // The program gives the window a normal placement the user asked for.
    void Asked(const QRect &placement);
    // What to store for the window's normal placement, normal its normal
    // geometry now, and for its zoom.
    QRect Rect(const QRect &normal) const;
    int Zoom(bool maximized) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void GeometryChanged();
    void StateChanged(Qt::WindowStates old, Qt::WindowStates now);
    void Painted();

    QWidget *m_window;
    UserMoveWatch *m_watch;
    // The user's placement: the settings' until the user changes it.
    std::optional<QRect> m_stored;
    int m_zoom = 0;
    // Before the first paint after the show: the window is being mapped.
    bool m_mapping = false;
    // Until the paint after the window manager's change: the geometry it
    // gives is the one the window stands at, not the user's.
    bool m_settling = false;
    // Where the window stands, as last heard.
    QRect m_settled;
    bool m_unaskedMaximize = false;
};
