/*
 * Registers the frame's commands for the paper list's order and label filter, the disabled date
 * view, history deletion, the status bar and the attachment strip's side, and carries out each of
 * them. Every command reads frame state through lambdas that capture this, so checks, enabling and
 * texts follow the current state each time they are asked. The menu layouts list the same ids the
 * registration adds. TrayHolding and AddRecentToDateIndex read the profile's tray sections to file
 * the newest recent paper under today's date.
 */
#include "app/boxes/ListCommands.h"

#include "app/boxes/BoxSwitch.h"
#include "app/frame/CMainChild.h"
#include "app/frame/FrameSettings.h"
#include "app/hosts/FrameHost.h"
#include "app/papers/PaperRoad.h"
#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "panes/CBinderCtrl.h"
#include "panes/CRankBox.h"
#include "platform/VopaSet.h"
#include "platform/gui/Prompt.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"
#include "store/DateIndex.h"

#include <QComboBox>

namespace {

const QString kOption = QStringLiteral("Option");
const QString kRecent = QStringLiteral("Recent");

// Recent keys run from "0" to "8", each with the suffixes "", "D" and "P".
constexpr int kRecentEntries = 9;
constexpr int kFindHistoryEntries = 10;
// A tray's "Type" value that marks the trash box, which AddRecentToDateIndex skips.
constexpr int kTrashType = 1;

struct SortItem
{
    UINT id;
    int mode;
    const char *text;
};

// The sort mode numbers match CFileSet's sort modes, which the checked rule compares against.
constexpr SortItem kSortItems[] = {
    {ID_SORT_FREE, 0, "自由配列"},
    {ID_SORT_DATE, 1, "更新日順"},
    {ID_SORT_TITLE, 2, "見出し順"},
};

// Whether folder is path or lies below it, by whole components.
bool holds(const QString &path, const QString &folder)
{
    // An empty path holds nothing, so a tray with no stored path never matches.
    if (path.isEmpty())
        return false;
    QString base = path;
    // Trailing slashes are trimmed but a lone "/" is kept, so "/a/b/" becomes "/a/b" while "/"
    // stays the root.
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // With base "/a/b", the folder "/a/b/c" matches but "/a/bc" does not. The root holds every
    // folder that starts with "/".
    return folder == base || folder.startsWith(base == QLatin1String("/") ? base : base + QLatin1Char('/'));
}

} // namespace

void ListCommands::RegisterCommands(CommandTable &commands)
{
    // The sort commands are disabled while the link-box mode is on.
    const auto linkListOff = [this] { return !m_frame.settings.m_bLinkBoxMode; };
    for (const SortItem &item : kSortItems) {
        CommandTable::Command sort;
        sort.text = QString::fromUtf8(item.text);
        sort.enabled = linkListOff;
        sort.checked = [this, mode = item.mode] { return m_frame.files.GetSortMode() == mode; };
        sort.run = [this, mode = item.mode] { SetSortMode(mode); };
        sort.radio = true;
        commands.Add(item.id, sort);
    }
    // Cycles through modes 0, 1 and 2, so mode 2 goes back to 0.
    commands.Add(ID_SORT_CYCLE, {{}, {}, {}, {}, {}, [this] { SetSortMode((m_frame.files.GetSortMode() + 1) % 3); }});

    for (UINT id = ID_LABEL_FILTER_FIRST; id <= ID_LABEL_FILTER_LAST; ++id) {
        // Filter 0 is "all papers"; for example FIRST+3 gives filter 3, which is titled with label
        // 2's name.
        const int filter = int(id - ID_LABEL_FILTER_FIRST);
        CommandTable::Command command;
        command.textRule = [this, filter] {
            return filter == 0 ? LoadString(IDS_LABEL_FILTER_ALL) : m_frame.files.GetLabelName(filter - 1);
        };
        command.checked = [this, filter] { return m_frame.files.GetLabelFilter() == filter; };
        command.run = [this, filter] { SetLabelFilter(filter); };
        command.radio = true;
        commands.Add(id, command);
    }

    // The date view is not offered: its rule refuses every sender.
    CommandTable::Command dateView;
    dateView.keys = {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_H)};
    dateView.enabled = [] { return false; };
    dateView.run = [] {};
    commands.Add(ID_DATE_VIEW, dateView);

    commands.Add(ID_DELETE_RECENT_HISTORY,
                 {QStringLiteral("最近使った紙の履歴削除"), {}, {}, {}, {}, [this] { DeleteRecentHistory(); }});
    commands.Add(ID_DELETE_FIND_HISTORY,
                 {QStringLiteral("探す・置き換え履歴の削除"), {}, {}, {}, {}, [this] { DeleteFindHistories(true); }});
    commands.Add(ID_DELETE_REPLACE_HISTORY, {{}, {}, {}, {}, {}, [this] { DeleteFindHistories(false); }});

    CommandTable::Command statusBar;
    statusBar.text = LoadString(IDS_SHOW_STATUS_BAR);
    // The text is read from the profile each time it is shown, so it follows the value
    // ToggleStatusBar writes.
    statusBar.textRule = [] {
        return LoadString(__GetProfileInt(kOption, QStringLiteral("StatusBar"), 0) == 1 ? IDS_HIDE_STATUS_BAR
                                                                                        : IDS_SHOW_STATUS_BAR);
    };
    statusBar.run = [this] { ToggleStatusBar(); };
    commands.Add(ID_STATUS_BAR, statusBar);

    for (const auto &[id, side, text] : {std::tuple{ID_ATTACH_RIGHT, 1, "右に表示"}, std::tuple{ID_ATTACH_BOTTOM, 3, "下に表示"}}) {
        CommandTable::Command attach;
        attach.text = QString::fromUtf8(text);
        // Attaching is enabled only when the open paper's extension is text or HTML.
        attach.enabled = [this] {
            const QString ext = m_frame.parts.papers->OpenPaperExt();
            return m_frame.files.IsTextExt(ext) || CFileSet::IsHtmlExt(ext, TRUE);
        };
        attach.checked = [this, side = side] { return m_frame.settings.m_nAttachAline == side; };
        attach.run = [this, side = side] { SetAttachPosition(side); };
        attach.radio = true;
        commands.Add(id, attach);
    }
}

QList<CommandTable::MenuItem> ListCommands::SortMenuLayout()
{
    return {ID_SORT_FREE, ID_SORT_DATE, ID_SORT_TITLE};
}

QList<CommandTable::MenuItem> ListCommands::FilterMenuLayout()
{
    QList<CommandTable::MenuItem> items;
    for (UINT id = ID_LABEL_FILTER_FIRST; id <= ID_LABEL_FILTER_LAST; ++id)
        items.append(id);
    return items;
}

QList<CommandTable::MenuItem> ListCommands::AttachMenuLayout()
{
    return {ID_ATTACH_RIGHT, ID_ATTACH_BOTTOM};
}

// ---- order and filter -------------------------------------------------------------

BOOL ListCommands::SetSortMode(int mode)
{
    CFileSet &files = m_frame.files;
    // Returns early without resorting or saving the topic.
    if (files.GetSortMode() == mode)
        return FALSE;
    files.SetSortMode(mode);
    m_frame.parts.boxes->ResortKeepingOpenPaper();
    // The mode is also stored on the current box's topic and saved, so the box keeps its order.
    if (CTopic *topic = m_frame.boxes.GetTopic(CFileSet::kCurrent)) {
        topic->SetSort(mode);
        m_frame.boxes.SaveTopics();
    }
    return TRUE;
}

void ListCommands::SetLabelFilter(int filter)
{
    // Returns early when the filter is already set, so nothing is reloaded or redrawn.
    if (m_frame.files.GetLabelFilter() == filter)
        return;
    // The strip may not exist. When it does, its combo box is moved to the same index as the
    // filter.
    if (CRankBox *strip = m_frame.panes.strip)
        strip->LabelFilter()->setCurrentIndex(filter);
    m_frame.files.SetLabelFilter(filter);
    m_frame.parts.boxes->ReloadKeepingOpenPaper();
    m_frame.host.Window()->update();
}

// ---- the paper area --------------------------------------------------------------------

void ListCommands::ToggleStatusBar()
{
    FrameSettings &settings = m_frame.settings;
    settings.m_bStatusBar = !settings.m_bStatusBar;
    // Writes the profile value that statusBar's textRule reads.
    __WriteProfileInt(kOption, QStringLiteral("StatusBar"), settings.m_bStatusBar);
    m_frame.panes.child->LayoutPaperArea(settings.m_bAttachShown, TRUE);
}

void ListCommands::SetAttachPosition(int side)
{
    m_frame.settings.m_nAttachAline = side;
    m_frame.panes.child->LayoutPaperArea(m_frame.settings.m_bAttachShown, FALSE);
}

// ---- histories --------------------------------------------------------------------------

void ListCommands::DeleteRecentHistory()
{
    QWidget *window = m_frame.host.Window();
    if (Prompt::Question(window, LoadString(IDS_ASK_DELETE_RECENT), Prompt::OkCancel, Prompt::Ok) != Prompt::Ok)
        return;
    {
        // All removals happen inside one batch scope, which ends before the notice is shown.
        VopaSet::Batch batch;
        for (int i = 0; i < kRecentEntries; ++i) {
            // Removes 27 keys in all: 9 entries, each with 3 suffixes.
            for (const QString &suffix : {QString(), QStringLiteral("D"), QStringLiteral("P")})
                VopaSet::instance().removeValue(kRecent, QString::number(i) + suffix);
        }
    }
    Prompt::Information(window, IDS_RECENT_DELETED);
}

void ListCommands::DeleteFindHistories(bool withFind)
{
    QWidget *window = m_frame.host.Window();
    if (Prompt::Question(window, LoadString(IDS_ASK_DELETE_FIND_HISTORY), Prompt::OkCancel, Prompt::Ok) != Prompt::Ok)
        return;
    {
        VopaSet::Batch batch;
        // With withFind, the Find section comes first, and each section loses keys "0" to "9".
        QStringList sections{QStringLiteral("History\\Replace")};
        if (withFind)
            sections.prepend(QStringLiteral("History\\Find"));
        for (const QString &section : sections) {
            for (int i = 0; i < kFindHistoryEntries; ++i)
                VopaSet::instance().removeValue(section, QString::number(i));
        }
    }
    Prompt::Information(window, IDS_FIND_HISTORY_DELETED);
}

// ---- the date index -------------------------------------------------------------------------

int ListCommands::TrayHolding(const QString &folder, int *type)
{
    const int count = __GetProfileInt(QStringLiteral("Tray"), QStringLiteral("Count"), 0);
    // Tray sections are numbered from 1. The first tray whose path holds the folder wins, even if
    // a later tray's path would hold it more closely.
    for (int i = 1; i <= count; ++i) {
        const QString section = QStringLiteral("Tray\\%1").arg(i);
        QString path;
        __GetProfileString(section, QStringLiteral("Path"), path);
        if (!holds(path, folder))
            continue;
        // The type is written only on a match, so the caller's value stays as it was when the
        // result is 0.
        if (type)
            *type = __GetProfileInt(section, QStringLiteral("Type"), 0);
        return i;
    }
    return 0;
}

void ListCommands::AddRecentToDateIndex()
{
    QString name, folder;
    __GetProfileString(kRecent, QStringLiteral("0"), name);
    __GetProfileString(kRecent, QStringLiteral("0P"), folder);
    int type = 0;
    // An empty folder matches no tray, so the call below returns early.
    const int tray = TrayHolding(folder, &type);
    // Nothing is filed when no box holds the folder or the box is the trash.
    if (tray == 0 || type == kTrashType)
        return;
    DateIndex &index = m_frame.parts.papers->GetDateIndex();
    // The date index takes a 0-based box index, so tray 1 becomes index 0. When no entry can be
    // made, nothing is added.
    if (const std::optional<DateEntry> entry = index.MakeDateEntry(folder + QLatin1Char('/') + name, tray - 1))
        index.Add(DateIndex::DayKey(m_frame.files.Now()), *entry);
}
