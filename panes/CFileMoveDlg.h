#pragma once

#include "common/WinTypes.h"

#include <QDialog>

#include <functional>

class CFolderSet;
class QListWidget;

// "他へ移す": moves the open paper into a box the user picks, or puts a
// copy of it there.
class CFileMoveDlg : public QDialog
{
    Q_OBJECT

public:
    enum { IDD = 246, IDC_BOXES = 1038, IDC_MOVE = 1133 };

    // movePaper: the frame's move of the open paper (box, copy).
    CFileMoveDlg(const CFolderSet &boxes, std::function<int(int box, BOOL copy)> movePaper, QWidget *parent = nullptr);

    QListWidget *Boxes() const { return m_list; }
    // "移動" (also a double click) and "コピー".
    void OnMove(BOOL copy);

private:
    QListWidget *m_list;
    std::function<int(int, BOOL)> m_movePaper;
};
