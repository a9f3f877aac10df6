#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;

// A message with "次回から、このメッセージを表示しない": ticked on OK, it
// writes Option/ConvMessage 0.
class CConvMessageDlg : public QDialog
{
    Q_OBJECT

public:
    enum { IDD = 532, IDC_TEXT = 1410, IDC_NO_MORE = 1411 };

    explicit CConvMessageDlg(QWidget *parent = nullptr);

    void SetText(const QString &text);
    void showEvent(QShowEvent *event) override;
    void accept() override;

private:
    QLabel *m_text;
    QCheckBox *m_noMore;
};
