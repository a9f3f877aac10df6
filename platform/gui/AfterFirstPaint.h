#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs work once a window has painted for the first time, from the event
// loop after that paint: what the first paint does not need waits for it.
// A window that does not paint soon (a start minimised or hidden) gets its
// work after a short while all the same.
class AfterFirstPaint : public QObject
{
public:
    static constexpr int kFallbackMs = 1000;

    static void Run(QWidget *window, std::function<void()> work);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AfterFirstPaint(QWidget *window, std::function<void()> work);
    void finish();

    QPointer<QWidget> m_window;
    std::function<void()> m_work;
    QTimer m_fallback;
};
