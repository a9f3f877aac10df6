#pragma once

#include <QObject>
#include <QRect>

#include <optional>

class QWidget;

// What of the main window's placement is the user's. The placement read
// from the settings stays what is stored while the window only shows it:
// fitted to the screens of the day (another monitor, size or scale), or
// maximised by the window manager as it maps it (mutter does with a window
// nearly as large as the screen). A move or resize of the user's replaces
// it, and only a maximise the program or the user asked for is stored as
// one. The window manager's own changes come as the window maps or changes
// its state, each before the window paints again; what comes after that
// paint is the user's.
class UserPlacement : public QObject
{
public:
    explicit UserPlacement(QWidget *window);

    // The first show applies stored, the settings' placement, with zoom.
    void Shown(const QRect &stored, int zoom);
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
    std::optional<QRect> m_stored;
    int m_zoom = 0;
    // Before the first paint after the show: the window is being mapped.
    bool m_mapping = false;
    // Until the paint after the window manager's change: the geometry it
    // gives is the one the window stands at, not the user's.
    bool m_settling = false;
    QRect m_settled;
    bool m_userChanged = false;
    bool m_unaskedMaximize = false;
};
