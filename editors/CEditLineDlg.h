#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

// 改行: the line length of the wrapping and its two rules. A click on a
// check box writes its setting at once (Setting/InsSpace,
// Setting/SelectKinsoku), whether the dialog is confirmed or not.
class CEditLineDlg : public QDialog
{
    Q_OBJECT

public:
    enum { IDD = 308, IDC_LENGTH = 1000, IDC_INSSPACE = 1231, IDC_KINSOKU = 1335 };

    explicit CEditLineDlg(QWidget *parent = nullptr);

    // Shows the members (set them before).
    void showEvent(QShowEvent *event) override;
    void accept() override;

    int m_nLength = 60;
    int m_bInsSpace = 0;
    int m_bKinsoku = 1;

private:
    QLineEdit *m_length;
    QCheckBox *m_insSpace;
    QCheckBox *m_kinsoku;
};
