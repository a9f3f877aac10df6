#include "dadided/CFolderSet.h"

#include "common/CaptureTarget.h"
#include "common/TrayColors.h"
#include "platform/VopaSet.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QRandomGenerator>

#include <algorithm>

namespace Dadided {

namespace {

const QString kSetting = QStringLiteral("Setting");
const QString kSaveSubFolder = QStringLiteral("SaveSubFolder");

QString withoutTrailingSlash(QString path)
{
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

QString CFolderSet::GetDefaultDataFolder()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return QDir(documents).filePath(QStringLiteral("Vopa Data"));
}

QString CFolderSet::TraySection(int box)
{
    return QStringLiteral("Tray\\%1").arg(box + 1);
}

bool CFolderSet::LoadTrayList()
{
    m_trays.clear();
    VopaSet &settings = VopaSet::instance();
    const int count = settings.getInt(QStringLiteral("Tray"), QStringLiteral("Count"), -1);
    if (count == -1)
        return false;
    for (int i = 0; i < count; ++i) {
        const QString section = TraySection(i);
        TRAYDATA tray;
        tray.Color = settings.getInt(section, QStringLiteral("Color"), 0);
        tray.Name = settings.getString(section, QStringLiteral("Name"));
        tray.Path = settings.getString(section, QStringLiteral("Path"));
        tray.Type = settings.getInt(section, QStringLiteral("Type"), 0);
        const int trayColor = settings.getInt(section, QStringLiteral("TrayColor"), -1);
        tray.TrayColor = trayColor == -1 ? LegacyTrayColor(tray.Color) : COLORREF(trayColor);
        tray.ID = settings.getInt(section, QStringLiteral("ID"), -1);
        m_trays.append(tray);
    }
    // A box without an ID gets one that no other box holds, kept at once.
    for (int i = 0; i < count; ++i) {
        if (m_trays[i].ID != -1)
            continue;
        int id;
        do
            id = int(QRandomGenerator::global()->bounded(32768));
        while (FindTopicByID(id) != -1);
        m_trays[i].ID = id;
        settings.writeInt(TraySection(i), QStringLiteral("ID"), id);
    }
    return true;
}

const TRAYDATA *CFolderSet::GetTopic(int index) const
{
    return index >= 0 && index < m_trays.size() ? &m_trays[index] : nullptr;
}

int CFolderSet::FindTopicByID(int id) const
{
    for (int i = 0; i < m_trays.size(); ++i) {
        if (m_trays[i].ID == id)
            return i;
    }
    return -1;
}

bool CFolderSet::GetSaveFolder(int box)
{
    if (!m_strFeedFolder.isEmpty()) {
        m_strTargetPath = m_strFeedFolder;
        QString name = m_strFeedFolder.mid(m_strFeedFolder.lastIndexOf(QLatin1Char('/')));
        while (name.startsWith(QLatin1Char('/')))
            name.remove(0, 1);
        m_strTargetName = name;
        return true;
    }

    if (box == -1) {
        const int fixedId = __GetProfileInt(kSetting, QStringLiteral("GetTray"), kDefaultCaptureBoxId);
        int index = FindTopicByID(fixedId);
        if (index == -1) {
            LoadTrayList();
            index = FindTopicByID(fixedId);
        }
        if (index == -1)
            index = 0;
        const TRAYDATA *tray = GetTopic(index);
        if (index != 0 && tray && !QFileInfo::exists(tray->Path))
            tray = GetTopic(0);
        m_strTargetName = tray ? tray->Name : QString();
        m_strTargetPath = tray ? tray->Path : QString();
    } else {
        VopaSet &settings = VopaSet::instance();
        m_strTargetName = settings.getString(TraySection(box), QStringLiteral("Name"));
        m_strTargetPath = settings.getString(TraySection(box), QStringLiteral("Path"));
    }
    m_strTargetPath = withoutTrailingSlash(m_strTargetPath);
    if (m_strTargetPath.isEmpty() || !QFileInfo::exists(m_strTargetPath))
        return false;

    // Taken and removed in one locked round, so that a choice made meanwhile
    // is not lost.
    VopaSet &settings = VopaSet::instance();
    QString subFolder;
    {
        VopaSet::Batch batch(settings);
        subFolder = settings.getString(kSetting, kSaveSubFolder);
        settings.removeValue(kSetting, kSaveSubFolder);
    }
    if (!subFolder.isEmpty())
        m_strTargetPath = subFolder;
    return true;
}

int CFolderSet::GetCurrentTray(QString &path, QString &name) const
{
    path = m_strTargetPath;
    name = m_strTargetName;
    const auto match = std::find_if(m_trays.cbegin(), m_trays.cend(),
                                    [&](const TRAYDATA &tray) { return tray.Name == m_strTargetName; });
    __WriteProfileInt(kSetting, QStringLiteral("LastFolderID"), match != m_trays.cend() ? match->ID : 0);
    return 1;
}

} // namespace Dadided
