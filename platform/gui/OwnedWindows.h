#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QWidget>

// Qt makes a top-level window's native window anew when the first GL-drawn
// child (a web view) comes into it: the new one has a new id, is mapped
// above every other window, and the dialogs the window owned lose their
// owner, so a message standing at that moment would be hidden behind it.
// A watched window made anew paints all of its widgets into the new one once
// it is exposed, and gives its shown dialogs their owner back and raises
// them again. (Making the window GL-drawn from its start would keep its id, but
// sets GL up at every start.)
class OwnedWindows : public QObject
{
public:
    // Watches window, a top-level widget, from now on; once per window.
    static void KeepAbove(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit OwnedWindows(QWidget *window);
    void TakeOver();
    void Repaint();
    void Restack();

    QWidget *m_window;
    QPointer<QWindow> m_exposing;
    WId m_id;
};
