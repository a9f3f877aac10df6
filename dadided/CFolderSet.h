#pragma once

#include "common/WinTypes.h"

#include <QList>
#include <QString>

namespace Dadided {

// One box as the capture station holds it: what it draws and what it needs
// to find the box's folder.
struct TRAYDATA
{
    QString Name;
    QString Path;
    int Color = 0;              // colour index
    int ID = -1;
    int Type = 0;               // 1 the trash box
    COLORREF TrayColor = 0xFF804F;
};

// The capture station's own reduced copy of the box list that the main
// program keeps in the settings ("Tray" and "Tray\<n>"), and the folder the
// next capture is saved into. A base of the station window and a member of
// the drop window; no virtual functions.
class CFolderSet
{
public:
    // False, and an empty list, when Tray/Count is missing.
    bool LoadTrayList();
    int GetCount() const { return int(m_trays.size()); }
    // None for -1 or an index outside the list.
    const TRAYDATA *GetTopic(int index) const;
    int FindTopicByID(int id) const;

    // The target of the next capture: box index, or -1 for the fixed box
    // (Setting/GetTray). A sub-box chosen in a list menu
    // (Setting/SaveSubFolder) is taken once. False when the box's folder
    // does not exist; the target path then still names it.
    bool GetSaveFolder(int box);
    // The target, recorded as the last used box (Setting/LastFolderID).
    int GetCurrentTray(QString &path, QString &name) const;

    // A capture from a browser log saves into this folder, whatever the box.
    void SetFeedFolder(const QString &folder) { m_strFeedFolder = folder; }

    const QString &TargetPath() const { return m_strTargetPath; }
    const QString &TargetName() const { return m_strTargetName; }

    static QString TraySection(int box);
    // "Vopa Data" in the documents folder (the home folder without one).
    static QString GetDefaultDataFolder();

private:
    QString m_strTargetPath;
    QString m_strTargetName;
    QList<TRAYDATA> m_trays;
    QString m_strFeedFolder;
};

} // namespace Dadided
