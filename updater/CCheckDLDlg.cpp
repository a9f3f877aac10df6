/*
 * Builds the download dialog: CheckDialog receives the download caption, question and button text
 * ids, the list, edition and version.
 */
#include "updater/CCheckDLDlg.h"

#include "updater/RennowStrings.h"

CCheckDLDlg::CCheckDLDlg(const RennowStrings &strings, const QString &edition, const QString &version,
                         QWidget *parent)
    : CheckDialog({RennowStrings::kDownloadCaption, RennowStrings::kDownloadQuestion, RennowStrings::kDownloadButton,
                   IDC_LIST},
                  strings, edition, version, parent)
{
}
