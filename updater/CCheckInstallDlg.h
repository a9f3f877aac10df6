#pragma once

#include "updater/CheckDialog.h"

// Dialog 134: the installer is downloaded and verified; run it now?
class CCheckInstallDlg : public CheckDialog
{
    Q_OBJECT

public:
    enum { IDD = 134, IDC_LIST = 1000 };

    CCheckInstallDlg(const RennowStrings &strings, const QString &edition, const QString &version,
                     QWidget *parent = nullptr);
};
