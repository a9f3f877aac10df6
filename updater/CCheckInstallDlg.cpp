/*
 * Builds the run-installer question from the shared check form, giving it the install caption,
 * question and button texts and list id 1000.
 */
#include "updater/CCheckInstallDlg.h"

#include "updater/RennowStrings.h"

CCheckInstallDlg::CCheckInstallDlg(const RennowStrings &strings, const QString &edition, const QString &version,
                                   QWidget *parent)
    : CheckDialog({RennowStrings::kInstallCaption, RennowStrings::kInstallQuestion, RennowStrings::kInstallButton,
                   IDC_LIST},
                  strings, edition, version, parent)
{
}
