#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// How far a long piece of work has gone, with 中止, standing over its owner
// while the work runs off the window's thread, as the shell's file
// operations show theirs: the owner stays painted but takes no input while
// it stands (window-modal; it is shown, never run modally, so the caller's
// loop goes on). 中止, Esc and the window's close button ask the work to
// stop (stopAsked, once) and say so; the work's owner closes the window
// when the work has ended (Finish).
class ProgressWindow : public QDialog
{
    Q_OBJECT

public:
    ProgressWindow(QWidget *owner, const QString &title, const QString &text);

    // done of total, under the text.
    void SetProgress(int done, int total);
    // Before the work can count its steps (what it must read first): the
    // bar shows done of total, moving without an end while total < 0, and
    // what stands where the count will.
    void SetPreparing(const QString &what, int done, int total);
    bool IsStopAsked() const { return m_stopAsked; }
    // The work has ended: the window closes and goes.
    void Finish();

signals:
    void stopAsked();

public slots:
    // Esc and the close button: the work stops first.
    void reject() override;

private:
    void AskStop();

    QLabel *m_text = nullptr;
    QProgressBar *m_bar = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_stop = nullptr;
    bool m_stopAsked = false;
    bool m_finished = false;
};
