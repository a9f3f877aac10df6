#pragma once

#include <QDialog>

class QRadioButton;
class QPlainTextEdit;

// Asks which fixed-phrase file to keep when the backed-up copy differs from
// the one in the box: the new "定型文.txt" (choice 0) or the backed-up one
// (choice 1), each shown beside its button.
class CSelTeikeiDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int IDC_NEW = 1043;
    static constexpr int IDC_BACKUP = 1045;

    // mode 1: the working file exists; 0: the first box's folder was looked at.
    explicit CSelTeikeiDlg(int mode, QWidget *parent = nullptr);

    // The texts shown (read from the two files when the dialog opens).
    void SetTexts(const QString &newText, const QString &backedUp);
    int Choice() const { return m_nChoice; }
    void Choose(int choice);
    int Mode() const { return m_nMode; }

private:
    int m_nChoice = 0;
    const int m_nMode;
    QRadioButton *m_new;
    QRadioButton *m_backup;
    QPlainTextEdit *m_newText;
    QPlainTextEdit *m_backupText;
};
