// Importance labels: their definitions in the settings and the label of each
// paper, kept in the file's "user.VOPA_LABEL" attribute and, keyed by the
// file's creation time, in the settings section "LabelForOldWin"
// (KeyedLabel).

#include "common/StringIds.h"
#include "store/CFileSet.h"

#include "common/FileTime.h"
#include "common/StringTable.h"
#include "platform/FileAttributes.h"
#include "platform/KeyedLabel.h"
#include "platform/VopaSet.h"
#include "store/StoreHost.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QString kFallbackSection = QString::fromLatin1(KeyedLabel::kSection);
// Slot of the "undefined" entry, which GetLabelName and GetLabelData return for a label that is
// out of range or has no name.
constexpr int kUndefinedLabel = 8;
// Label count before the settings raise it, covering the built-in slots 0 to 5.
constexpr int kDefaultLabelCount = 6;

struct LabelDefault
{
    int index;
    int nameId;
    const char *builtInName; // when the string table has no text
    COLORREF color;
    int bold;
    int mark;
};
// Each entry's index is its slot in m_labels. Slots 6 and 7 get no defaults, so they stay empty
// unless the settings name them.
const LabelDefault kLabelDefaults[] = {
    {0, 61523, "普通", RGB(0, 0, 0), 0, 0},
    {1, 61524, "重要", RGB(255, 0, 0), 0, 1},
    {2, 61525, "最重要", RGB(255, 128, 0), 1, 3},
    {3, 61526, "進行中", RGB(0, 200, 0), 0, 2},
    {4, 61527, "未済", RGB(255, 0, 128), 0, 2},
    {5, 61528, "Check it!", RGB(128, 0, 255), 1, 2},
    {kUndefinedLabel, 61530, "未定義", RGB(0, 0, 0), 0, 0},
};

} // namespace

// Rebuilds every slot from scratch, so labels removed from the settings do not survive a reload.
// Defaults go in first, and the settings then override them.
void CFileSet::LoadLabelDefs()
{
    m_labels.fill(LABELDATA{});
    for (const LabelDefault &d : kLabelDefaults) {
        LABELDATA &label = m_labels[size_t(d.index)];
        label.Name = LoadString(d.nameId);
        if (label.Name.isEmpty())
            label.Name = QString::fromUtf8(d.builtInName);
        label.Color = d.color;
        label.Bold = d.bold;
        label.mark = d.mark;
    }
    m_nLabelCount = kDefaultLabelCount;
    VopaSet &set = VopaSet::instance();
    // Slot 0 is never overridden. A named section replaces Name, Bold, Action and Color but keeps
    // the slot's default mark. The count becomes the highest named section plus one: a named
    // "Label\7" gives 8, while a named "Label\3" alone leaves 6.
    for (int n = 1; n <= 7; ++n) {
        const QString section = QStringLiteral("Label\\%1").arg(n);
        const QString name = set.getString(section, QStringLiteral("Name"));
        if (name.isEmpty())
            continue;
        LABELDATA &label = m_labels[size_t(n)];
        label.Name = name;
        label.Bold = set.getInt(section, QStringLiteral("Bold"), 0);
        label.flag = 0;
        label.Action = set.getInt(section, QStringLiteral("Action"), 0);
        label.Color = COLORREF(set.getInt(section, QStringLiteral("Color"), 0));
        m_nLabelCount = std::max(m_nLabelCount, n + 1);
    }
}

QString CFileSet::FileTimeKey(const FILETIME &local)
{
    return KeyedLabel::KeyOf(local);
}

QString CFileSet::GetLabelName(int label, BOOL raw) const
{
    // With raw set, an in-range label with an empty name returns that empty name. Without it,
    // label 6 with no settings falls back to the undefined entry's name.
    const bool inRange = label >= 0 && label < kLabelDefs;
    if (inRange && (raw || !m_labels[size_t(label)].Name.isEmpty()))
        return m_labels[size_t(label)].Name;
    return m_labels[kUndefinedLabel].Name;
}

const LABELDATA &CFileSet::GetLabelData(int label) const
{
    return m_labels[size_t(label >= 0 && label < kLabelDefs ? label : kUndefinedLabel)];
}

int CFileSet::ReadLabel(const QString &path, const FILETIME *creationLocal, bool inSettingsOnly) const
{
    // An attribute that is present wins over the settings. Its first 10 bytes are read as a
    // leading number. If there is no attribute, the settings are read instead.
    if (m_bLabelStreams && !inSettingsOnly) {
        if (const auto stream = FileAttributes::read(path, FileAttributes::kLabel))
            return LeadingNumber(QString::fromLatin1(stream->left(10)));
    }
    // A zero high word means there is no usable creation time, so there is no settings key and the
    // label is 0.
    if (!creationLocal || creationLocal->dwHighDateTime == 0)
        return 0;
    // Negative values stored in the settings read as 0.
    return std::max(0, __GetProfileInt(kFallbackSection, FileTimeKey(*creationLocal), 0));
}

BOOL CFileSet::WriteLabel(const QString &path, int label, int, QString *error)
{
    if (!QFileInfo::exists(path)) {
        if (error)
            *error = LoadString(IDS_NO_LABEL_FILE);
        return FALSE;
    }
    const FILETIME created = FileTime::toLocal(FileAttributes::creationTime(path));
    const QString key = FileTimeKey(created);
    // Clearing forgets the key even when the creation time is zero. A positive label is stored
    // only when the time can form a key.
    if (label <= 0)
        KeyedLabel::Forget(key);
    else if (created.dwHighDateTime != 0)
        __WriteProfileInt(kFallbackSection, key, ClampLabel(label));

    // An empty attribute means label 0. Writing it leaves the file's
    // last-write time alone, so a box sorted by last write keeps its order.
    if (m_bLabelStreams) {
        const QByteArray value = label > 0 ? QByteArray::number(ClampLabel(label)) : QByteArray();
        FileAttributes::write(path, FileAttributes::kLabel, value);
    }
    if (m_pHost)
        m_pHost->LabelWritten(path);
    return TRUE;
}

int CFileSet::GetPaperLabel(int index)
{
    FILEDATA *e = GetFileData(index);
    return e ? ClampLabel(e->label) : 0;
}

BOOL CFileSet::SetPaperLabel(int index, int label, QString *error)
{
    // The cached label changes only after the write succeeds, so a failed write leaves the list as
    // it was.
    FILEDATA *e = Entry(index);
    if (!e || !WriteLabel(e->path, label, 0, error))
        return FALSE;
    e->label = ClampLabel(label);
    if (m_pHost)
        m_pHost->PaperLabelSet(QString(e->path));
    return TRUE;
}

BOOL CFileSet::SetLabelByPath(const QString &path, int label, QString *error)
{
    if (!WriteLabel(path, label, 0, error))
        return FALSE;
    // A path that is not in the current list is still written, just not cached.
    const int index = FindPaper(path, FALSE);
    if (index >= 0)
        m_papers[index].label = ClampLabel(label);
    return TRUE;
}

void CFileSet::ClearLabels(const QStringList &paths)
{
    // Every write runs while this batch is alive. Failures are ignored, and nothing reports them.
    VopaSet::Batch batch;
    for (const QString &path : paths)
        WriteLabel(path, 0);
}
