#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

#include <map>

class HintHost;
class QTimer;

// The main window's one hint: a small caption-less popup that shows a line
// of text near the mouse once it has rested 850 ms over a pane that asked,
// and hides when the mouse moves. Asking again for the text shown keeps it
// up (the movement watch skips for the next 100 ms). The states are hidden,
// waiting for rest (timer 1), shown (timer 2 watching the mouse) and shown
// with keep-alive (timer 3).
class CHintDlg : public QWidget
{
    Q_OBJECT

public:
    enum Timer { kRestTimer = 1, kMoveTimer = 2, kKeepTimer = 3 };

    CHintDlg(HintHost *host, QWidget *mainWindow);

    // Made once by a pane that will ask for hints; the focus stays where it
    // was.
    void CreateHint();
    // Asks for text to be shown at the mouse once it rests; nothing while
    // the main window is not active.
    void ShowHint(const QString &text);
    void OnTimer(int id);
    bool IsTimerRunning(int id) const;

    QString m_strHint;
    QPoint m_ptRest;
    int m_bKeep = 0;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void SetTimer(int id, int ms);
    void KillTimer(int id);

    HintHost *m_host;
    std::map<int, QTimer *> m_timers;
};
