#pragma once

#include <QWidget>

// The cover the station lays over the capture source while the box chooser
// is open: it paints nothing and takes the clicks meant for that window; a
// click on it removes it.
class ScreenLockWnd : public QWidget
{
    Q_OBJECT

public:
    explicit ScreenLockWnd(const QRect &cover);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
