#pragma once

#include "app/options/OptionPage.h"

class OptionsDialogHost;

// The editing page: the editor's switches, the capture station's text
// history and paste candidates, and the date format, whose list shows now
// in every format.
class COptionDlgEx_Tab2 : public OptionPage
{
    Q_OBJECT

public:
    enum {
        IDC_SELALL = 1155, IDC_SAVESEL = 1390, IDC_NOIME = 1391, IDC_INCTITLE = 1192, IDC_AUTOINDENT = 1392,
        IDC_WIDETAB = 1393, IDC_EDITLINK = 1395, IDC_TYPEH = 1341, IDC_SHOWTXT = 1397, IDC_SHOWHTML = 1398,
        IDC_FILECNT = 1374, IDC_TYPES = 1340, IDC_KETUGOU = 1342, IDC_AUTODATE = 1290, IDC_DATELIST = 1363,
        IDC_HISTORY_LABEL = 1399, IDC_COUNT_LABEL = 1375, IDC_COUNT_TAIL = 1376,
    };

    COptionDlgEx_Tab2(OptionsDialogHost &host, QWidget *parent = nullptr);

    QList<OptionKeys::Write> Writes() const override;
    void ResetToBeginner() override;

    void OnTypeHClicked();
    void OnTypeSClicked();
    void OnShowKindClicked();

private:
    // Which controls the history and paste switches leave enabled.
    void UpdateEnables();
    void SetCount(int count);

    OptionsDialogHost &m_host;
};
