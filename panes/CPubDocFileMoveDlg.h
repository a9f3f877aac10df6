#pragma once

#include <QDialog>

// "Vopadesk既定の箱の移動確認": whether the folders of the default boxes are
// to leave the public documents folder. m_nChoice: 1 move, 7 do not move,
// 0 cancelled (also the window's close box).
class CPubDocFileMoveDlg : public QDialog
{
    Q_OBJECT

public:
    enum { IDD = 245, IDC_MOVE = 1133, IDC_KEEP = 1132 };

    explicit CPubDocFileMoveDlg(QWidget *parent = nullptr);

    void OnMove();
    void OnDoNotMove();

    int m_nChoice = 0;
};
