#pragma once

#include "app/options/OptionPage.h"

#include <QDate>

// The update page: the daily check, what the update tool last found and
// when it checks next, and a check at once.
class COptionDlgEx_Tab5 : public OptionPage
{
    Q_OBJECT

public:
    enum { IDC_RENNOWDATE = 1310, IDC_VERSIONS = 1000, IDC_CHECKNOW = 1332 };

    explicit COptionDlgEx_Tab5(QWidget *parent = nullptr);

    QList<OptionKeys::Write> Writes() const override;
    void ResetToBeginner() override;

    // What the page shows of the update folder: the newest version in
    // "OnlineUpdateInfo.txt" and the day "update.txt" was last written.
    struct UpdateFiles
    {
        QString newest;
        QString previous;
        QString next;
    };
    static UpdateFiles ReadUpdateFiles(const QString &folder);
    // The value of the first "Version=" at or after "[Vopadesk]" (or in
    // the whole text without that line), to the end of its line.
    static QString NewestVersion(const QString &info);
    // Two days after a previous check written "yyyy/MM/dd"; hyphens when
    // there was none.
    static QString NextCheckDate(const QString &previous);
    static QString VersionText(const UpdateFiles &files);
    // The folder the update tool keeps its records in.
    static QString UpdateFolder();

    void OnCheckNow();
};
