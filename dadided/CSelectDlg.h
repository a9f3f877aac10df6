#pragma once

#include "common/Messages.h"

#include <QBasicTimer>
#include <QDialog>

class CMainWnd;
class CTrayBox;

// The box chooser: a small borderless popup with every box as an icon, the
// last used box selected and a countdown of three seconds in the strip at
// the bottom, after which the selected box is taken. A click, Enter or a
// sub-box chosen in the list beside a box takes one at once; any movement
// of the mouse stops the countdown; leaving the chooser answers "no box".
// It answers once, posting the pending message (1, box index or -1) to the
// station, and goes.
class CSelectDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr QSize kSize{286, 194};
    static constexpr int kStripHeight = 20;
    static constexpr int kSeconds = 3;

    explicit CSelectDlg(CMainWnd &station);
    ~CSelectDlg() override;

    void SetPendingMessage(UINT message) { m_nPendingMessage = message; }
    // OnInitDialog: places, fills and shows the chooser and starts the
    // countdown.
    void Open();
    // Answers (once) and goes.
    void Choose(int box);
    void StopCountdown();

    bool IsCounting() const { return m_bCounting; }
    int Countdown() const { return m_nCountdown; }
    bool IsAnswered() const { return m_bAnswered; }
    QString StripText() const;
    CTrayBox &List() { return *m_list; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    QRect StripRect() const;

    CMainWnd &m_station;
    CTrayBox *m_list = nullptr;
    int m_nCountdown = kSeconds;
    bool m_bCounting = false;
    bool m_bAnswered = false;
    bool m_bWasActive = false;
    UINT m_nPendingMessage = 0;
    QBasicTimer m_autoChoice; // the choice when the countdown ends
    QBasicTimer m_tick;       // one second of the countdown
};
