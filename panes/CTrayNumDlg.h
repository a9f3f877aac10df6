#pragma once

#include <QDialog>

class QLineEdit;
class QSlider;

// "Drop時表示箱数指定": how many boxes the capture station's drop list shows
// (2 to 15, and never more than there are boxes).
class CTrayNumDlg : public QDialog
{
    Q_OBJECT

public:
    enum { IDD = 502, IDC_SLIDER = 1404, IDC_COUNT = 1134 };

    explicit CTrayNumDlg(QWidget *parent = nullptr);

    void accept() override;

    int m_nBoxCount = 0;
    int m_nTrayNum = 6; // set by the caller before, read after "OK"

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OnInitDialog();

    QSlider *m_slider;
    QLineEdit *m_count;
    bool m_initialised = false;
};
