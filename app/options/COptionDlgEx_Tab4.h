#pragma once

#include "app/options/OptionPage.h"

class OptionsDialogHost;

// The capture page: the browsers' menu, the appendix, the sub-box popup,
// the drop window and its box count, the box captures go to, how images of
// captured pages are kept and where absolute ones go.
class COptionDlgEx_Tab4 : public OptionPage
{
    Q_OBJECT

public:
    enum {
        IDC_IEEXTMENU = 1349, IDC_GETAPD = 1350, IDC_POPUP = 1352, IDC_TARGET = 1358, IDC_USEDROPDLG = 1364,
        IDC_SELECTAVAILDATA = 1348, IDC_TRAYNUM = 1402, IDC_CHANGE_TRAYNUM = 1403, IDC_IMAGES = 1357,
        IDC_HIFDIR = 1178, IDC_HIFDIR_BROWSE = 1108,
    };

    COptionDlgEx_Tab4(OptionsDialogHost &host, QWidget *parent = nullptr);

    QList<OptionKeys::Write> Writes() const override;
    void ResetToBeginner() override;

    // Setting/IEExtMenu as the page found it.
    bool ContextMenuWasOn() const { return m_bContextMenuWasOn; }
    int TrayNum() const { return m_nTrayNum; }

    void OnUseDropDlgClicked();
    // "変更": the drop list's box count through its own dialog.
    void OnChangeTrayNum();

private:
    void FillTargets();
    void ShowTrayNum();

    OptionsDialogHost &m_host;
    bool m_bContextMenuWasOn = false;
    int m_nTrayNum = 6;
};
