/*
 * Keeps the list of boxes in tab order, each owned through a pointer, together with the current
 * index, and mirrors it to the settings section "Tray" (the count) and to sections "Tray\n"
 * numbered from 1, one per box. LoadTopics reads every section through ReadTopic, repairs a
 * missing type, tray colour or identifier, and writes the list back through SaveTopics and
 * WriteTopic when it had to repair anything. Beside the list it holds the fixed palette and the
 * editor colour schemes. It also answers where data, application data and backups live, mapping
 * shell folder ids onto standard locations. RemoveStaleTemporaries clears what interrupted writes
 * left behind, partly on a detached thread.
 */
#include "store/CFolderSet.h"

#include "common/ColorConversion.h"
#include "common/StringTable.h"
#include "common/TrayColors.h"
#include "platform/AtomicFile.h"
#include "platform/FileOps.h"
#include "platform/NoReplaceRename.h"
#include "platform/PrivateFolder.h"
#include "platform/ProgramFolder.h"
#include "platform/VopaSet.h"
#include "store/StoreRandom.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <thread>

namespace {

const QString kTray = QStringLiteral("Tray");
const QString kDataFolderName = QStringLiteral("Vopa Data");

QString traySection(int n)
{
    return QStringLiteral("Tray\\%1").arg(n);
}

// Indexed by GetPaletteColor; its 27 entries pair with the names that start at kPaletteNameFirst.
constexpr std::array<COLORREF, 27> kPalette = {
    0x00FF00, 0x0000FF, 0xFF8000, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0x808080, 0x000000,
    0x0066FF, 0x005500, 0x999900, 0x6699CC, 0x003399, 0xFF3399, 0x0099FF, 0x880000, 0xCC99FF,
    0xFF9999, 0x000099, 0x006666, 0x9999FF, 0x330099, 0x00CC99, 0x006699, 0x660066, 0xC0C0C0,
};
// Index i is named by string 130 + i, so indexes 0..27 load strings 130..157.
constexpr int kPaletteNameFirst = 130; // 28 names, the last for "any other colour"

// One editor scheme: a string id for its name, plus its text, ground and mark colours.
struct ColorScheme
{
    int nameId;
    COLORREF text, back, mark;
};
// Schemes 1 to 3 are the user's own (settings) and 24 is drawn at random;
// their colours here are not used.
constexpr std::array<ColorScheme, 26> kSchemes = {{
    {61418, 0x000000, 0xE6FDFD, 0x808080}, {61419, 0, 0, 0},
    {61420, 0, 0, 0},                      {61421, 0, 0, 0},
    {61422, 0x000000, 0xFFFFFF, 0x0080FF}, {61423, 0x000000, 0xFFFFFF, 0x800080},
    {61424, 0xFF8080, 0xC8FFFF, 0xA00000}, {61425, 0xFF80FF, 0xC8FFFF, 0x8000FF},
    {61426, 0x585858, 0xFFFFFF, 0x00FF00}, {61427, 0xC0C0C0, 0x313131, 0x008000},
    {61428, 0x857043, 0xECF2F7, 0x6BDCAD}, {61429, 0x69962C, 0xFDF7F9, 0x05E856},
    {61430, 0x00FFFF, 0xC08080, 0xC0C0C0}, {61431, 0xFFFFFF, 0x404000, 0x8000FF},
    {61432, 0x800040, 0xD8AFAF, 0x000000}, {61433, 0x008000, 0xC4FFC4, 0x808040},
    {61434, 0x8080FF, 0xFFFFFF, 0x0080FF}, {61435, 0xFF80FF, 0x000000, 0xFF80FF},
    {61436, 0x000080, 0xFFFFFF, 0xC08080}, {61437, 0xFFFFFF, 0x808000, 0xFF8080},
    {61438, 0xFFFF80, 0xC08000, 0xFF8080}, {61439, 0x00FF00, 0x808040, 0xFF8000},
    {61444, 0xA00000, 0xFFFFFF, 0x0000FF}, {61445, 0x80FFFF, 0x000040, 0xC0C0C0},
    {61447, 0, 0, 0},                      {61448, 0x75592F, 0xE4FAF4, 0x03CCEF},
}};
// Index of the scheme whose colours GetColorScheme draws anew on each call.
constexpr int kRandomScheme = 24;

// String ids of the return mark names, indexed 0..4 by GetReturnMarkName.
constexpr std::array<int, 5> kReturnMarkNames = {158, 159, 188, 189, 190};

// Hue falls in 0..239 and saturation in 40..239. Dark luminance falls in 50..99 and light
// luminance in 140..239, so the two ranges never meet. HLStoRGB takes luminance before saturation.
COLORREF randomSchemeColor(bool dark)
{
    const int hue = StoreRandom::next() % 240;
    const int sat = StoreRandom::next() % 200 + 40;
    const int lum = dark ? StoreRandom::next() % 50 + 50 : StoreRandom::next() % 100 + 140;
    return HLStoRGB(WORD(hue), WORD(lum), WORD(sat));
}

// The marks the editor shows for a box: ruler, line numbers, end mark and
// the three kinds of white space.
void readMarks(VopaSet &set, const QString &section, CTopic &topic)
{
    topic.SetHeader(set.getInt(section, QStringLiteral("Header"), 1));
    topic.SetLineNum(set.getInt(section, QStringLiteral("LineNum"), 0));
    topic.SetEof(set.getInt(section, QStringLiteral("Eof"), 0));
    topic.SetSpace(set.getInt(section, QStringLiteral("Space"), 0));
    topic.SetSpaceHalf(set.getInt(section, QStringLiteral("SpaceHalf"), 0));
    topic.SetTab(set.getInt(section, QStringLiteral("Tab"), 0));
}

// Drops one trailing slash, so "/home/u/Docs/" becomes "/home/u/Docs"; a lone "/" is kept as it
// is.
QString withoutOneTrailingSeparator(QString path)
{
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

COLORREF GetPaletteColor(int index)
{
    // -1 draws an index in 0..26 by taking the random value modulo 27.
    if (index == -1)
        index = StoreRandom::next() % int(kPalette.size());
    // Any other out-of-range index yields 0 instead of reading past the table.
    if (index < 0 || index >= int(kPalette.size()))
        return 0;
    return kPalette[size_t(index)];
}

CFolderSet::CFolderSet() = default;
CFolderSet::~CFolderSet() = default;

CTopic *CFolderSet::GetTopic(int index) const
{
    // -100 stands for the current box. With no selection (-1), the range check below returns null.
    if (index == -100)
        index = m_nCurSel;
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_topics[size_t(index)].get();
}

int CFolderSet::AddTopic(const CTopic &topic)
{
    // The list owns a copy; the caller's topic is not kept.
    auto copy = std::make_unique<CTopic>(topic);
    // The first box added goes to index 0 and the trash goes to the end. Any other box is placed
    // right after the first one, at index 1.
    if (m_topics.empty()) {
        m_topics.push_back(std::move(copy));
        return 0;
    }
    if (topic.GetType() == CTopic::Trash) {
        m_topics.push_back(std::move(copy));
        return GetCount() - 1;
    }
    // Example: boxes [A, B, C] with C selected at 2; inserting D gives [A, D, B, C] and the
    // selection becomes 3, still C. A selection of 0 stays on A.
    m_topics.insert(m_topics.begin() + 1, std::move(copy));
    // The current box moved one place back: keep pointing at it.
    if (m_nCurSel >= 1)
        ++m_nCurSel;
    return 1;
}

void CFolderSet::RemoveTopic(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    m_topics.erase(m_topics.begin() + index);
    // The selection goes back to the first box rather than to a neighbour of the removed one. An
    // emptied list has no selection (-1).
    m_nCurSel = m_topics.empty() ? -1 : 0;
}

void CFolderSet::MoveTopic(int source, int target)
{
    // Both indexes must lie in the list; a move onto itself does nothing.
    if (source < 0 || source >= GetCount() || target < 0 || target >= GetCount() || source == target)
        return;
    auto moved = std::move(m_topics[size_t(source)]);
    // Erasing first makes target the box's final index: [A, B, C] with source 0 and target 2
    // becomes [B, C], then [B, C, A].
    m_topics.erase(m_topics.begin() + source);
    m_topics.insert(m_topics.begin() + target, std::move(moved));
    // The selection follows the moved box.
    m_nCurSel = target;
}

void CFolderSet::RemoveAllTopics()
{
    m_topics.clear();
    m_nCurSel = -1;
}

// Returns the index, not the identifier, of the first box of type Trash, or -1.
int CFolderSet::FindTrashTopic() const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (m_topics[size_t(i)]->GetType() == CTopic::Trash)
            return i;
    }
    return -1;
}

// Returns the index of the first box holding this identifier, or -1.
int CFolderSet::FindTopicByID(int id) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (m_topics[size_t(i)]->GetID() == id)
            return i;
    }
    return -1;
}

// Reads section "Tray\section" into topic, using defaults for missing keys. Returns true when the
// settings lacked Type or TrayColor and the value was derived from Color, so that the caller
// writes the list back.
bool CFolderSet::ReadTopic(int section, CTopic &topic)
{
    VopaSet &set = VopaSet::instance();
    const QString name = traySection(section);
    bool repaired = false;
    topic.SetColor(set.getInt(name, QStringLiteral("Color"), 0));
    topic.SetName(set.getString(name, QStringLiteral("Name")));
    topic.SetPath(set.getString(name, QStringLiteral("Path")));
    topic.SetFont(set.getString(name, QStringLiteral("Font"), QStringLiteral("ＭＳ ゴシック")));
    topic.SetFontSize(set.getInt(name, QStringLiteral("FontSize"), 11));
    int type = set.getInt(name, QStringLiteral("Type"), -1);
    // A missing type comes from the colour field: 10 marks the trash, the same value WriteTopic
    // writes for it.
    if (type == -1) {
        type = topic.GetColor() == 10 ? CTopic::Trash : CTopic::Ordinary;
        repaired = true;
    }
    topic.SetType(type);
    topic.SetID(set.getInt(name, QStringLiteral("ID"), -1));
    topic.SetSort(set.getInt(name, QStringLiteral("Sort"), 0));
    topic.SetSchedule(set.getInt(name, QStringLiteral("Schedule"), 0));
    readMarks(set, name, topic);
    topic.SetEditColor(set.getInt(name, QStringLiteral("EditColor"), 0));
    topic.SetReturn(set.getInt(name, QStringLiteral("Return"), 0));
    topic.SetKeikoColor(COLORREF(set.getInt(name, QStringLiteral("KeikoColor"), 0xC080FF)));
    const int tray = set.getInt(name, QStringLiteral("TrayColor"), -1);
    if (tray == -1) {
        // Without a stored tray colour, the colour index is translated by LegacyTrayColor.
        topic.SetTrayColor(LegacyTrayColor(topic.GetColor()));
        repaired = true;
    } else {
        topic.SetTrayColor(COLORREF(tray));
    }
    // Sub-boxes always start closed after a read, whatever state was saved.
    topic.SetSubBoxOpen(0);
    return repaired;
}

BOOL CFolderSet::LoadTopics()
{
    // A list that is already filled is kept as it is and counts as loaded; nothing is re-read.
    if (!m_topics.empty())
        return TRUE;
    RemoveAllTopics();
    // Sections are numbered 1..Count; a missing count means no list was ever saved.
    const int count = __GetProfileInt(kTray, QStringLiteral("Count"), -1);
    if (count == -1)
        return FALSE;
    bool save = false;
    for (int n = 1; n <= count; ++n) {
        CTopic topic;
        // A repair in any one box makes the whole list be written back below.
        save |= ReadTopic(n, topic);
        m_topics.push_back(std::make_unique<CTopic>(topic));
    }
    // Every box has an identifier of its own, never 0 (the recent papers
    // of a sub-box carry 0). One that is missing, 0, or held by a box before
    // it in older settings is made anew only now, when every stored
    // identifier is known, so that the new one is held by no other box.
    QSet<int> held;
    for (int n = 1; n <= count; ++n) {
        CTopic &topic = *m_topics[size_t(n - 1)];
        const int id = topic.GetID();
        if (id != -1 && id != 0 && !held.contains(id)) {
            held.insert(id);
            continue;
        }
        // A duplicate keeps its first holder: with stored ids 5, 5 and 7, the second box gets a
        // new id while the first keeps 5. The new id is written at once to that box's own section.
        topic.CreateID(*this);
        held.insert(topic.GetID());
        __WriteProfileInt(traySection(n), QStringLiteral("ID"), topic.GetID());
    }
    // SaveTopics renumbers the sections and skips temporary boxes.
    if (save)
        SaveTopics();
    return TRUE;
}

void CFolderSet::WriteTopic(int section, const CTopic &topic)
{
    VopaSet &set = VopaSet::instance();
    const QString name = traySection(section);
    // Color is written only as an index: the trash gets 10 and any other box at most 9, so
    // ReadTopic's fallback never takes an ordinary box for the trash. An ordinary box with colour
    // 12 is written as 9.
    int color = topic.GetColor();
    if (topic.GetType() == CTopic::Trash)
        color = 10;
    else if (color >= 10)
        color = 9;
    set.writeString(name, QStringLiteral("Name"), topic.GetName());
    set.writeString(name, QStringLiteral("Path"), topic.GetPath());
    set.writeInt(name, QStringLiteral("Color"), color);
    set.writeString(name, QStringLiteral("Font"), topic.GetFont());
    set.writeInt(name, QStringLiteral("FontSize"), topic.GetFontSize());
    set.writeInt(name, QStringLiteral("EditColor"), topic.GetEditColor());
    set.writeInt(name, QStringLiteral("Return"), topic.GetReturn());
    set.writeInt(name, QStringLiteral("KeikoColor"), int(topic.GetKeikoColor()));
    set.writeInt(name, QStringLiteral("TrayColor"), int(topic.GetTrayColor()));
    set.writeInt(name, QStringLiteral("ID"), topic.GetID());
    set.writeInt(name, QStringLiteral("Type"), topic.GetType());
    set.writeInt(name, QStringLiteral("Sort"), topic.GetSort());
    set.writeInt(name, QStringLiteral("Schedule"), topic.GetSchedule());
    set.writeInt(name, QStringLiteral("Header"), topic.GetHeader());
    set.writeInt(name, QStringLiteral("LineNum"), topic.GetLineNum());
    set.writeInt(name, QStringLiteral("Eof"), topic.GetEof());
    set.writeInt(name, QStringLiteral("Space"), topic.GetSpace());
    set.writeInt(name, QStringLiteral("SpaceHalf"), topic.GetSpaceHalf());
    set.writeInt(name, QStringLiteral("Tab"), topic.GetTab());
}

BOOL CFolderSet::SaveTopics()
{
    VopaSet::Batch batch;
    int k = 0;
    for (const auto &topic : m_topics) {
        // Temporary boxes are never stored, and the sections stay without gaps: boxes [A,
        // temporary, B] are written as Tray\1 = A and Tray\2 = B, with Count 2.
        if (topic->GetType() == CTopic::Temporary)
            continue;
        WriteTopic(++k, *topic);
    }
    // Sections above the count stay: every reader goes by the count.
    __WriteProfileInt(kTray, QStringLiteral("Count"), k);
    return TRUE;
}

void CFolderSet::GetColorScheme(QString &name, int index, COLORREF &text, COLORREF &back, COLORREF &mark) const
{
    if (index < 0 || index >= int(kSchemes.size())) {
        name.clear();
        return;
    }
    const ColorScheme &scheme = kSchemes[size_t(index)];
    name = LoadString(scheme.nameId);
    // Schemes 1 to 3 are read from "Original Colors\1" to "\3", with fixed defaults for keys that
    // are unset.
    if (index >= 1 && index <= 3) {
        const QString section = QStringLiteral("Original Colors\\%1").arg(index);
        text = COLORREF(__GetProfileInt(section, QStringLiteral("Text"), 0x000000));
        back = COLORREF(__GetProfileInt(section, QStringLiteral("Back"), 0xFFFFFF));
        mark = COLORREF(__GetProfileInt(section, QStringLiteral("Mark"), 0x808080));
    } else if (index == kRandomScheme) {
        // Even: dark text on a light ground; odd: light text on a dark one.
        const bool darkText = StoreRandom::next() % 2 == 0;
        // The mark takes the same darkness as the text, so both stand apart from the ground.
        text = randomSchemeColor(darkText);
        back = randomSchemeColor(!darkText);
        mark = randomSchemeColor(darkText);
    } else {
        // Every other scheme returns its table colours unchanged.
        text = scheme.text;
        back = scheme.back;
        mark = scheme.mark;
    }
}

void CFolderSet::ReadDefaultFormat(CTopic &topic)
{
    const QString section = QStringLiteral("Tray\\Default");
    VopaSet &set = VopaSet::instance();
    // These defaults differ from ReadTopic's for a stored box: font size 14 instead of 11, and
    // Return 1 instead of 0.
    topic.SetFont(set.getString(section, QStringLiteral("Font"), QStringLiteral("ＭＳ ゴシック")));
    topic.SetEditColor(set.getInt(section, QStringLiteral("EditColor"), 0));
    topic.SetKeikoColor(COLORREF(set.getInt(section, QStringLiteral("KeikoColor"), 0xC080FF)));
    topic.SetFontSize(set.getInt(section, QStringLiteral("FontSize"), 14));
    topic.SetReturn(set.getInt(section, QStringLiteral("Return"), 1));
    readMarks(set, section, topic);
}

QString CFolderSet::GetPaletteColorName(int index)
{
    // The bound admits index 27, one past the palette, for the last of the 28 names.
    if (index < 0 || index > int(kPalette.size()))
        return {};
    return LoadString(kPaletteNameFirst + index);
}

QString CFolderSet::GetReturnMarkName(int index)
{
    // Only indexes 0..4 have a name; any other index gives an empty string.
    if (index < 0 || index >= int(kReturnMarkNames.size()))
        return {};
    return LoadString(kReturnMarkNames[size_t(index)]);
}

QString CFolderSet::DocumentsDataFolder(BOOL warn, bool rememberFallback, QString *notice) const
{
    QString documents;
    // Whenever the platform reports a documents folder it is used, and nothing is written or
    // reported.
    if (GetSpecialFolder(documents, CSIDL_PERSONAL))
        return withoutOneTrailingSeparator(documents) + QLatin1Char('/') + kDataFolderName;
    // Without a documents folder, the data goes under the home folder.
    const QString fallback = QDir::homePath() + QLatin1Char('/') + kDataFolderName;
    if (warn) {
        if (notice) {
            *notice = QStringLiteral("このコンピュータには「マイ ドキュメント」フォルダが見つからなかったので、\n%1\n"
                                     "に紙のデータを保存するフォルダを作成しました。")
                          .arg(fallback);
        }
        // Once the fallback is stored in Option/NewTray, GetDataRoot returns it directly on later
        // calls and never fills the notice again.
        if (rememberFallback)
            __WriteProfileString(QStringLiteral("Option"), QStringLiteral("NewTray"), fallback);
    }
    return fallback;
}

QString CFolderSet::GetDataRoot(BOOL warn, QString *notice) const
{
    QString root;
    // A root stored earlier, including a remembered fallback, wins over the documents folder.
    __GetProfileString(QStringLiteral("Option"), QStringLiteral("NewTray"), root);
    if (!root.isEmpty())
        return withoutOneTrailingSeparator(root);
    return DocumentsDataFolder(warn, true, notice);
}

QString CFolderSet::GetDefaultDataFolder(BOOL warn, QString *notice) const
{
    // Gives the same folder as GetDataRoot's fallback path, but never records the fallback in the
    // settings.
    return DocumentsDataFolder(warn, false, notice);
}

QString CFolderSet::GetAppDataFolder() const
{
    QString appData;
    // Empty when there is no writable generic data location.
    if (!GetSpecialFolder(appData, CSIDL_APPDATA))
        return {};
    return withoutOneTrailingSeparator(appData) + QLatin1Char('/') + kDataFolderName;
}

QString CFolderSet::GetBackupFolder() const
{
    const QString data = GetAppDataFolder();
    // Without an application data folder, the backups go to the program folder's Backup, which is
    // not created here.
    if (data.isEmpty())
        return ProgramFolder() + QStringLiteral("/Backup/");
    const QString backup = data + QStringLiteral("/Backup");
    // A fresh home may not have the data folder's parent either. The
    // backups hold papers' text: the folder is the user's alone.
    QDir().mkpath(data);
    PrivateFolder::Ensure(backup);
    return backup + QLatin1Char('/');
}

void CFolderSet::RemoveStaleTemporaries(std::function<void(int)> claimsSettled,
                                        std::function<void(const InterruptedMoves::Settled &)> movesSettled) const
{
    // The claims of killed writers in every folder that can be reached,
    // boxes or not, while the program goes on: a box's scan settles its own
    // folder's meanwhile (the journal's locks keep the two apart). A
    // claim's source may be a temporary, and a cut move's copy may hold
    // one: the claims go first, the moves last.
    std::thread([claimsSettled = std::move(claimsSettled), movesSettled = std::move(movesSettled)] {
        const int settled = NoReplaceRename::settleClaims();
        // Each callback is queued onto the application object, so it runs on the application's
        // thread. With no application instance the callback is dropped. The count is captured by
        // value because the worker thread carries on.
        if (QCoreApplication *app = QCoreApplication::instance(); app && claimsSettled)
            QMetaObject::invokeMethod(app, [claimsSettled, settled] { claimsSettled(settled); }, Qt::QueuedConnection);
        AtomicFile::removeTemporariesOfGoneWriters();
        const InterruptedMoves::Settled moves = InterruptedMoves::settle();
        if (QCoreApplication *app = QCoreApplication::instance(); app && movesSettled)
            QMetaObject::invokeMethod(app, [movesSettled, moves] { movesSettled(moves); }, Qt::QueuedConnection);
    }).detach();
    // Meanwhile the caller's thread sweeps the settings file's folder, the application data folder
    // and the backup folder. GetBackupFolder may create the backup folder first.
    AtomicFile::removeStaleTemporaries(QFileInfo(VopaSet::instance().filePath()).absolutePath());
    const QString data = GetAppDataFolder();
    if (!data.isEmpty())
        AtomicFile::removeStaleTemporaries(data);
    AtomicFile::removeStaleTemporaries(GetBackupFolder());
}

BOOL CFolderSet::GetSpecialFolder(QString &out, int csidl)
{
    QString path;
    // Each id maps to a standard location; an empty result means there is no such folder.
    switch (csidl) {
    case CSIDL_DESKTOP:
        path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        break;
    case CSIDL_PROGRAMS:
    case CSIDL_SENDTO:
        path = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
        break;
    case CSIDL_PERSONAL:
        path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        break;
    // Startup is the autostart folder under the user's config location, and stays empty when that
    // location is unknown.
    case CSIDL_STARTUP: {
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        if (!config.isEmpty())
            path = config + QStringLiteral("/autostart");
        break;
    }
    case CSIDL_COMMON_STARTUP:
        path = QStringLiteral("/etc/xdg/autostart");
        break;
    case CSIDL_APPDATA:
        path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        break;
    case CSIDL_COMMON_DOCUMENTS:
        path = QStandardPaths::writableLocation(QStandardPaths::PublicShareLocation);
        break;
    default: // the browser cache among others: no such folder here
        break;
    }
    // On failure, out is left untouched.
    if (path.isEmpty())
        return FALSE;
    out = path;
    return TRUE;
}

QString CFolderSet::GetInternetCacheFolder()
{
    QString folder;
    // GetSpecialFolder has no case for the cache id, so this gives an empty string.
    return GetSpecialFolder(folder, CSIDL_INTERNET_CACHE) ? folder : QString();
}

BOOL CFolderSet::CreateFolderTree(const QString &folder)
{
    // An empty path fails. Any status of makeFolder other than Failed counts as success.
    if (folder.isEmpty())
        return FALSE;
    return FileOps::makeFolder(folder).status == FileOps::Status::Failed ? FALSE : TRUE;
}
