#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QScrollArea;

// A message with "次回から、このメッセージを表示しない": ticked on OK, it
// writes Option/ConvMessage 0. Its text comes from another program, of any
// length: it wraps, and the box stays on the screen with its OK.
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
    // The box as large as its text asks, within most of the screen: wider
    // before taller, and the text scrolls where even that is not enough.
    void FitToScreen();

    QLabel *m_text;
    QScrollArea *m_scroll;
    QCheckBox *m_noMore;
    QDialogButtonBox *m_buttons;
};
