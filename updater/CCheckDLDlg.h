#pragma once

#include "updater/CheckDialog.h"

// Dialog 133: a newer installer exists; download it now?
class CCheckDLDlg : public CheckDialog
{
    Q_OBJECT

public:
    enum { IDD = 133, IDC_LIST = 1001 };

    CCheckDLDlg(const RennowStrings &strings, const QString &edition, const QString &version,
                QWidget *parent = nullptr);
};
