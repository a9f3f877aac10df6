#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <chrono>
#include <cstdio>

// For the start-up benchmark: with VOPA_FIRST_PAINT_EXIT set, a program ends
// as soon as its window's first frame is on the screen, and prints the time
// of that moment on standard output ("first-frame <microseconds since the
// epoch>"). The window's paint event comes before its children are painted
// and the frame is flushed, so the time is taken by a call queued behind it.
// Header only, on Qt alone: the benchmark's minimal window uses it too.
class FirstFrameExit : public QObject
{
public:
    static void Watch(QWidget *window)
    {
        if (qEnvironmentVariableIsSet("VOPA_FIRST_PAINT_EXIT"))
            window->installEventFilter(new FirstFrameExit(window));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            QMetaObject::invokeMethod(this, &FirstFrameExit::FrameShown, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    explicit FirstFrameExit(QObject *parent)
        : QObject(parent)
    {
    }

    void FrameShown()
    {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::printf("first-frame %lld\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    bool m_painted = false;
};
