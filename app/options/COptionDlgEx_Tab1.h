#pragma once

#include "app/options/OptionPage.h"

class OptionsDialogHost;

// The basic page: the capture station in the tray and the instant start,
// the start-up and "open with" entries, the mail program, where new boxes
// go and where the fixed-phrase file's backup lies.
class COptionDlgEx_Tab1 : public OptionPage
{
    Q_OBJECT

public:
    enum {
        IDC_STAYTASK = 1166, IDC_SYNCTASK = 1167, IDC_STARTUP = 1472, IDC_SENDTO = 1473,
        IDC_MAILER = 1176, IDC_MAILER_BROWSE = 1104, IDC_NEWTRAY = 1177, IDC_NEWTRAY_BROWSE = 1105,
        IDC_TEIKEI = 1394, IDC_TEIKEI_BROWSE = 1396,
    };

    // Where the entries live: the user's and the common autostart folders
    // and the applications folder.
    struct EntryFolders
    {
        QString startup;
        QString commonStartup;
        QString sendTo;
    };

    COptionDlgEx_Tab1(OptionsDialogHost &host, QWidget *parent = nullptr);

    int Validate() const override;
    QList<OptionKeys::Write> Writes() const override;
    void ResetToBeginner() override;

    // The entries as the two boxes now say: made where missing, removed
    // from every folder that has one.
    void ApplyEntries() const;

    static EntryFolders DefaultFolders();
    // The page's folders (tests point them elsewhere); read again at once.
    void SetFolders(const EntryFolders &folders);

    bool FindStartupLink() const;
    void CreateStartupLink() const;
    void DeleteStartupLinks() const;
    bool FindSendToLink() const;
    void CreateSendToLink() const;
    void DeleteSendToLink() const;

    void OnStayTaskClicked();

private:
    void Browse(int editId, const QString &title);
    QString Text(int id) const;

    OptionsDialogHost &m_host;
    EntryFolders m_folders;
};
