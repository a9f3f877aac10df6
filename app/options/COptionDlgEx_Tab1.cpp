/*
 * Builds the basic options page and keeps its two kinds of output apart. The check boxes and path
 * fields that map to option keys go to the dialog through Writes. The start-up and send-to boxes
 * map to desktop entry files, and only ApplyEntries makes or removes those. An entry file is found
 * by joining a folder from the page's EntryFolders with a name from the string table; an empty
 * folder means no entry there.
 */
#include "app/options/COptionDlgEx_Tab1.h"

#include "app/hosts/OptionsDialogHost.h"
#include "app/options/DesktopEntry.h"
#include "common/Names.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "common/Switches.h"
#include "platform/ProgramFolder.h"
#include "store/CFolderSet.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using Keys = OptionKeys;

bool exactlyOneCharacter(const QString &text)
{
    // Only a length of one is refused: empty text passes, so the fields cleared by the beginner
    // reset are accepted.
    return text.size() == 1;
}

QString entryPath(const QString &folder, int nameId)
{
    // An empty folder gives an empty path, which entryExists reads as no entry and removeEntry
    // leaves alone.
    return folder.isEmpty() ? QString() : QDir(folder).filePath(LoadString(nameId));
}

bool entryExists(const QString &folder, int nameId)
{
    const QString path = entryPath(folder, nameId);
    return !path.isEmpty() && QFile::exists(path);
}

void removeEntry(const QString &folder, int nameId)
{
    if (entryExists(folder, nameId))
        QFile::remove(entryPath(folder, nameId));
}

// The entry's name as the desktop shows it: its file name without ".desktop".
QString entryName(int nameId)
{
    QString name = LoadString(nameId);
    // Everything from the last dot on is dropped, so "name.desktop" gives "name". A name without a
    // dot stays whole, since left(-1) returns the whole string.
    return name.left(name.lastIndexOf(QLatin1Char('.')));
}

} // namespace

COptionDlgEx_Tab1::COptionDlgEx_Tab1(OptionsDialogHost &host, QWidget *parent)
    : OptionPage(parent)
    , m_host(host)
    , m_folders(DefaultFolders())
{
    auto *layout = new QVBoxLayout(this);
    connect(AddCheckBox(layout, IDC_STAYTASK, QStringLiteral("タスクトレイに常駐する"), Keys::StayTask),
            &QCheckBox::clicked, this, &COptionDlgEx_Tab1::OnStayTaskClicked);
    AddCheckBox(layout, IDC_SYNCTASK, QStringLiteral("インスタント起動を使用する"), Keys::SyncTask);
    // These two boxes have no option key; SetFolders checks them from the entry files it finds.
    Named(new QCheckBox(QStringLiteral("スタートアップに登録する"), this), IDC_STARTUP);
    Named(new QCheckBox(QStringLiteral("コンテクストメニューの「送る」に登録する"), this), IDC_SENDTO);
    layout->addWidget(Control<QCheckBox>(IDC_STARTUP));
    layout->addWidget(Control<QCheckBox>(IDC_SENDTO));

    auto *grid = new QGridLayout;
    AddPathRow(grid, 0, QStringLiteral("メールソフト"), IDC_MAILER, IDC_MAILER_BROWSE, Keys::String(Keys::Mailer));
    AddPathRow(grid, 1, QStringLiteral("新しい箱の作成先"), IDC_NEWTRAY, IDC_NEWTRAY_BROWSE,
               Keys::String(Keys::NewTray));
    AddPathRow(grid, 2, QStringLiteral("定型文.txtの保存先"), IDC_TEIKEI, IDC_TEIKEI_BROWSE,
               Keys::String(Keys::Teikei));
    layout->addLayout(grid);
    layout->addStretch();

    connect(Control<QPushButton>(IDC_MAILER_BROWSE), &QPushButton::clicked, this, [this] {
        const QString program = m_host.ChooseProgram(this, Text(IDC_MAILER));
        // A cancelled choice, an empty string, leaves the field as it was.
        if (!program.isEmpty())
            Control<QLineEdit>(IDC_MAILER)->setText(program);
    });
    connect(Control<QPushButton>(IDC_NEWTRAY_BROWSE), &QPushButton::clicked, this,
            [this] { Browse(IDC_NEWTRAY, QStringLiteral("新しい箱の作成先フォルダを選択してください。")); });
    connect(Control<QPushButton>(IDC_TEIKEI_BROWSE), &QPushButton::clicked, this,
            [this] { Browse(IDC_TEIKEI, QStringLiteral("定型文.txtの保存先を選択してください。")); });
    // The start-up and send-to boxes are set from the folders. Then the instant-start box is
    // cleared if the tray box starts out unchecked.
    SetFolders(m_folders);
    OnStayTaskClicked();
}

COptionDlgEx_Tab1::EntryFolders COptionDlgEx_Tab1::DefaultFolders()
{
    EntryFolders folders;
    // A folder left empty here neither finds nor takes an entry.
    CFolderSet::GetSpecialFolder(folders.startup, CSIDL_STARTUP);
    CFolderSet::GetSpecialFolder(folders.commonStartup, CSIDL_COMMON_STARTUP);
    CFolderSet::GetSpecialFolder(folders.sendTo, CSIDL_SENDTO);
    return folders;
}

void COptionDlgEx_Tab1::SetFolders(const EntryFolders &folders)
{
    m_folders = folders;
    SetChecked(IDC_STARTUP, FindStartupLink());
    SetChecked(IDC_SENDTO, FindSendToLink());
}

QString COptionDlgEx_Tab1::Text(int id) const
{
    return Control<QLineEdit>(id)->text();
}

void COptionDlgEx_Tab1::Browse(int editId, const QString &title)
{
    const QString folder = m_host.ChooseFolder(this, title, Text(editId));
    if (!folder.isEmpty())
        Control<QLineEdit>(editId)->setText(folder);
}

void COptionDlgEx_Tab1::OnStayTaskClicked()
{
    // This only ever unchecks: the instant start is cleared along with the tray, but checking the
    // tray does not turn it back on.
    if (!IsChecked(IDC_STAYTASK))
        SetChecked(IDC_SYNCTASK, false);
}

int COptionDlgEx_Tab1::Validate() const
{
    // A single character cannot name a program or a folder.
    if (exactlyOneCharacter(Text(IDC_MAILER)))
        return IDS_MAILER_PATH_WRONG;
    if (exactlyOneCharacter(Text(IDC_NEWTRAY)))
        return IDS_NEW_BOX_FOLDER_WRONG;
    if (exactlyOneCharacter(Text(IDC_TEIKEI)))
        return IDS_FIXED_PHRASE_FOLDER_WRONG;
    return 0;
}

QList<OptionKeys::Write> COptionDlgEx_Tab1::Writes() const
{
    // The start-up and send-to boxes are not here; ApplyEntries acts on them after the keys are
    // written.
    return {CheckWrite(Keys::StayTask, IDC_STAYTASK), CheckWrite(Keys::SyncTask, IDC_SYNCTASK),
            {Keys::Mailer, Text(IDC_MAILER)},         {Keys::NewTray, Text(IDC_NEWTRAY)},
            {Keys::Teikei, Text(IDC_TEIKEI)}};
}

void COptionDlgEx_Tab1::ResetToBeginner()
{
    // Nothing is written here. The dialog's OK writes what the reset left, with the three fields
    // cleared to empty.
    for (const int id : {IDC_STAYTASK, IDC_STARTUP, IDC_SENDTO})
        SetChecked(id, true);
    SetChecked(IDC_SYNCTASK, false);
    for (const int id : {IDC_MAILER, IDC_NEWTRAY, IDC_TEIKEI})
        Control<QLineEdit>(id)->clear();
}

void COptionDlgEx_Tab1::ApplyEntries() const
{
    if (IsChecked(IDC_STARTUP))
        CreateStartupLink();
    else
        DeleteStartupLinks();
    if (IsChecked(IDC_SENDTO))
        CreateSendToLink();
    else
        DeleteSendToLink();
}

bool COptionDlgEx_Tab1::FindStartupLink() const
{
    // An entry in either the user's folder or the common folder counts.
    return entryExists(m_folders.startup, IDS_STARTUP_ENTRY) || entryExists(m_folders.commonStartup, IDS_STARTUP_ENTRY);
}

void COptionDlgEx_Tab1::CreateStartupLink() const
{
    // Nothing is written when either folder already has the entry, and only the user's folder is
    // ever written to.
    if (FindStartupLink() || m_folders.startup.isEmpty())
        return;
    DesktopEntry entry;
    entry.name = entryName(IDS_STARTUP_ENTRY);
    entry.program = ProgramPath(VopaNames::kDadidedProgram);
    entry.arguments = {VopaSwitches::kDadidedStartup};
    entry.workingFolder = ProgramFolder();
    entry.WriteTo(entryPath(m_folders.startup, IDS_STARTUP_ENTRY));
}

void COptionDlgEx_Tab1::DeleteStartupLinks() const
{
    // Both folders are cleared, so an entry in the common folder is removed too.
    removeEntry(m_folders.startup, IDS_STARTUP_ENTRY);
    removeEntry(m_folders.commonStartup, IDS_STARTUP_ENTRY);
}

bool COptionDlgEx_Tab1::FindSendToLink() const
{
    return entryExists(m_folders.sendTo, IDS_SENDTO_ENTRY);
}

void COptionDlgEx_Tab1::CreateSendToLink() const
{
    if (FindSendToLink() || m_folders.sendTo.isEmpty())
        return;
    DesktopEntry entry;
    entry.name = entryName(IDS_SENDTO_ENTRY);
    entry.program = ProgramPath(VopaNames::kVopaProgram);
    entry.workingFolder = ProgramFolder();
    // Unlike the start-up entry, this one takes files and has no fixed arguments.
    entry.opensFiles = true;
    entry.WriteTo(entryPath(m_folders.sendTo, IDS_SENDTO_ENTRY));
}

void COptionDlgEx_Tab1::DeleteSendToLink() const
{
    removeEntry(m_folders.sendTo, IDS_SENDTO_ENTRY);
}
