#pragma once

#include <QDialog>

class QLineEdit;

// 指定行へ: the visual line (counted from 0) the caret goes to. An entry
// that is no whole number is refused and the dialog stays open.
class CEditJumpDlg : public QDialog
{
    Q_OBJECT

public:
    enum { IDD = 236, IDC_LINE = 1000 };

    explicit CEditJumpDlg(QWidget *parent = nullptr);

    void accept() override;

    int m_nLine = 0;

private:
    QLineEdit *m_edit;
};
