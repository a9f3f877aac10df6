#pragma once

#include <QObject>

// Watches the whole application, from watch() until stop(), for the user
// putting the keyboard somewhere: a mouse press anywhere, or the keyboard
// moved by Tab, a click or a shortcut. A widget that means to take the
// keyboard back after a pause asks seen() first, and leaves it where the user
// has put it since.
class UserFocusWatch : public QObject
{
public:
    using QObject::QObject;
    ~UserFocusWatch() override { stop(); }

    void watch();
    void stop();
    bool seen() const { return m_seen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_watching = false;
    bool m_seen = false;
};
