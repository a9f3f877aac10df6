#pragma once

#include <QBasicTimer>
#include <QWidget>

// The small icon of the process mode "/http": 40 x 40 beside the pointer
// for a moment, then gone with its process.
class CIconBox : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kShowMs = 300;

    CIconBox();
    void Create();

signals:
    void iconClosed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QBasicTimer m_timer;
};
