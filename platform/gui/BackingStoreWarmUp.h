#pragma once

#include <QObject>
#include <QPointer>

#include <thread>

class QWidget;
class QWindow;

// The backing store of a window just shown, made at once rather than when
// the window first paints, with its pages brought in (BringInPages) on a
// thread of its own while the start goes on: a first paint writes every
// page of the store, a few hundred for a usual window. The thread ends
// before the window is first exposed (the only road to the paint that may
// make a new store) or goes.
class BackingStoreWarmUp : public QObject
{
public:
    // window: a top-level widget, shown. Owned by it.
    static void Start(QWidget *window);

    ~BackingStoreWarmUp() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    BackingStoreWarmUp(QWidget *window, const uchar *bits, qsizetype bytes);
    void Finish();

    QPointer<QWindow> m_window;
    std::thread m_thread;
};
