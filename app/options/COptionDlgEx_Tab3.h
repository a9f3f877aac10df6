#pragma once

#include "app/options/OptionPage.h"

class OptionsDialogHost;

// The display page: the title bar, the slider, the toolbar, the window on
// top, the news strip, the box tabs' switches and the interface colours.
class COptionDlgEx_Tab3 : public OptionPage
{
    Q_OBJECT

public:
    enum {
        IDC_TITLEBAR = 1011, IDC_FILENAME = 1400, IDC_FULLPATH = 1401, IDC_CHARSET = 1464, IDC_TUMAMI = 1015,
        IDC_MULTIWND = 1242, IDC_CLOSEBTN = 1254, IDC_SHOWMENU = 1383, IDC_TOPMOST = 1384, IDC_KEEPTAG = 1407,
        IDC_SHOWADBAR = 1387, IDC_TRAYRLIST = 1385, IDC_MAKEBOX = 1386, IDC_POPUP = 1352, IDC_COLORS = 1365,
    };

    COptionDlgEx_Tab3(OptionsDialogHost &host, QWidget *parent = nullptr);

    QList<OptionKeys::Write> Writes() const override;
    void ResetToBeginner() override;

    void OnTitleBarClicked();

private:
    OptionsDialogHost &m_host;
};
