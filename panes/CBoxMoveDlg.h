#pragma once

#include <QDialog>

class BoxDialogHost;
class QListWidget;

// "箱を小箱へ": the current box becomes a sub-box of the box chosen in the
// list (every other box): its folder moves into that box's folder and it
// leaves the box list, only once the folder has really moved.
class CBoxMoveDlg : public QDialog
{
    Q_OBJECT

public:
    enum { IDD = 503, IDC_LIST = 1038 };

    explicit CBoxMoveDlg(BoxDialogHost *host, QWidget *parent = nullptr);

    void accept() override;

    int m_nCurBox = -1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OnInitDialog();

    BoxDialogHost *m_host;
    QListWidget *m_list;
    bool m_initialised = false;
};
