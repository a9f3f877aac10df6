/*
 * Keeps the tag records in a list and in the settings, one section per tag, and tells the tag
 * program's window about each change through the TagHost. A change updates the list, writes the
 * changed keys inside a VopaSet::Batch, and then posts WM_VOPA_TAGCHANGED through PostToTags.
 * PostToTags looks for the window, or starts the program, when none is held, and it forgets a
 * window whose post fails. Box IDs become folders through the CFolderSet given to SetTagBoxes;
 * without a host, records still change but nothing is posted.
 */
#include "store/CTagSet.h"

#include "platform/VopaSet.h"
#include "store/CFolderSet.h"
#include "store/PathParts.h"
#include "store/TagHost.h"

#include <algorithm>

namespace {

const QString kTagRoot = QStringLiteral("Tag");
const QString kDate = QStringLiteral("Date");
const QString kFolderID = QStringLiteral("FolderID");
const QString kType = QStringLiteral("Type");
const QString kX = QStringLiteral("x");
const QString kY = QStringLiteral("y");
const QString kName = QStringLiteral("Name");
const QString kDir = QStringLiteral("Dir");
// The tag program learns that a paper's label changed; the Windows program
// passed an address here, which never leaves a process on this system.
constexpr LPARAM kLabelChanged = 1;

} // namespace

CTagSet::CTagSet() = default;

CTagSet::~CTagSet()
{
    // Only the list is emptied; the settings sections stay for the tag program and the next
    // LoadTags.
    RemoveAllTags();
}

QString CTagSet::TagSection(int date)
{
    // For example, date 42 gives the section "Tag\42".
    return kTagRoot + QLatin1Char('\\') + QString::number(date);
}

void CTagSet::AttachTagHost(TagHost *host)
{
    m_pHost = host;
    RefindTagProgram();
}

void CTagSet::RefindTagProgram()
{
    // The held window is dropped first so that FindTagProgram looks afresh. Show is posted only
    // when the program had to be started and its window turned up in the second look.
    m_hTagWnd = 0;
    if (FindTagProgram() && m_hTagWnd)
        m_pHost->PostToTagWindow(m_hTagWnd, WM_VOPA_TAGSHOW, 0, 0);
}

BOOL CTagSet::FindTagProgram()
{
    if (!m_pHost)
        return FALSE;
    m_hTagWnd = m_pHost->FindTagWindow();
    // A window found at once returns FALSE, since nothing had to be started.
    if (m_hTagWnd)
        return FALSE;
    // Looked for once more at once: a program that has not opened its
    // window yet is found by a later call.
    m_pHost->StartTagProgram();
    m_hTagWnd = m_pHost->FindTagWindow();
    return TRUE;
}

void CTagSet::PostToTags(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_hTagWnd)
        FindTagProgram();
    // A window that went away is looked for again next time.
    if (m_hTagWnd && !m_pHost->PostToTagWindow(m_hTagWnd, message, wParam, lParam))
        m_hTagWnd = 0;
}

void CTagSet::LoadTags()
{
    // A list that is not empty is never read again; RemoveAllTags must empty it before the
    // settings can be re-read.
    if (!m_tags.isEmpty())
        return;
    const QStringList keys = VopaSet::instance().childSections(kTagRoot);
    // Sections past the first kMaxTags (200) are skipped.
    for (const QString &key : keys.mid(0, kMaxTags)) {
        const QString section = kTagRoot + QLatin1Char('\\') + key;
        VopaSet &settings = VopaSet::instance();
        TAGDATA tag;
        // A missing key reads as 0, or as an empty string.
        tag.Date = settings.getInt(section, kDate, 0);
        tag.FolderID = settings.getInt(section, kFolderID, 0);
        tag.Type = settings.getInt(section, kType, 0);
        tag.x = settings.getInt(section, kX, 0);
        tag.y = settings.getInt(section, kY, 0);
        tag.Name = settings.getString(section, kName);
        tag.Dir = settings.getString(section, kDir);
        m_tags.append(tag);
    }
    if (m_hTagWnd)
        FindTagProgram();
}

bool CTagSet::SubBoxOpen() const
{
    const CTopic *current = m_pBoxes ? m_pBoxes->GetTopic(-100) : nullptr;
    return current && current->IsSubBoxOpen();
}

QString CTagSet::TargetFolder(int boxId, const QString &folder) const
{
    // A box ID of -1, no box list or an unknown ID all fall back to folder.
    const int box = boxId != -1 && m_pBoxes ? m_pBoxes->FindTopicByID(boxId) : -1;
    return box >= 0 ? m_pBoxes->GetTopic(box)->GetPath() : folder;
}

BOOL CTagSet::AddTag(const QString &path, int boxId, int type)
{
    TAGDATA tag;
    tag.Name = PathParts::FileName(path);
    const int box = m_pBoxes ? m_pBoxes->FindTopicByID(boxId) : -1;
    // A box that is found gives its current path, which is the sub-box folder while one is open;
    // otherwise the paper's own folder is used.
    tag.Dir = box >= 0 ? m_pBoxes->GetTopic(box)->GetCurrentPath() : PathParts::Folder(path);
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
    // The second count is cut to 32 bits and then read as int, so it wraps modulo 2^32 and can be
    // negative.
    tag.Date = int(quint32(now.toSecsSinceEpoch()));
    tag.FolderID = SubBoxOpen() ? 0 : boxId;
    const QPoint pointer = m_pHost ? m_pHost->CursorPos() : QPoint();
    // The window sits 8 pixels up and left of the pointer; with no host it lands at (-8, -8).
    tag.x = pointer.x() - 8;
    tag.y = pointer.y() - 8;
    tag.Type = type;
    if (m_pHost)
        m_pHost->FocusPaperView();
    m_tags.append(tag);

    const QString section = TagSection(tag.Date);
    {
        // The inner scope ends the batch before the tag program is told to re-read.
        VopaSet::Batch batch;
        __WriteProfileInt(section, kDate, tag.Date);
        __WriteProfileInt(section, kFolderID, tag.FolderID);
        __WriteProfileInt(section, kType, tag.Type);
        __WriteProfileInt(section, kX, tag.x);
        __WriteProfileInt(section, kY, tag.y);
        __WriteProfileString(section, kName, tag.Name);
        __WriteProfileString(section, kDir, tag.Dir);
    }
    if (m_pHost)
        PostToTags(WM_VOPA_TAGCHANGED, 0, 0);
    return TRUE;
}

void CTagSet::MoveTags(const QString &newPath, int boxId, const QString &oldPath, const QString &folder)
{
    const QString newName = PathParts::FileName(newPath);
    // With no oldPath, the tags of newPath's own name are matched, so they only take the new
    // place.
    const QString oldName = PathParts::FileName(oldPath.isEmpty() ? newPath : oldPath);
    const QString target = TargetFolder(boxId, folder);
    // An unloaded list is read first, so that tags saved only in the settings also follow.
    if (m_tags.isEmpty())
        LoadTags();
    if (m_pHost)
        m_pHost->FocusMainWindow();

    int firstDate = 0;
    bool changed = false;
    {
        VopaSet::Batch batch;
        for (TAGDATA &tag : m_tags) {
            // Only the name is matched, so tags of that name in every box move.
            if (tag.Name != oldName)
                continue;
            tag.Name = newName;
            tag.Dir = target;
            tag.FolderID = boxId;
            const QString section = TagSection(tag.Date);
            __WriteProfileInt(section, kFolderID, tag.FolderID);
            __WriteProfileString(section, kName, tag.Name);
            __WriteProfileString(section, kDir, tag.Dir);
            // The key of the first tag that changed goes to the tag program as wParam.
            if (!changed)
                firstDate = tag.Date;
            changed = true;
        }
    }
    if (!m_pHost)
        return;
    if (!m_hTagWnd)
        FindTagProgram();
    if (changed)
        PostToTags(WM_VOPA_TAGCHANGED, WPARAM(quint32(firstDate)), 0);
}

void CTagSet::DeleteTagsOf(const QString &path, int boxId)
{
    const QString name = PathParts::FileName(path);
    // Each match leaves the list and loses its settings section in the same step. FolderID must
    // equal boxId exactly, so a tag made in a sub-box (FolderID 0) matches only boxId 0.
    m_tags.removeIf([&](const TAGDATA &tag) {
        if (tag.Name != name || tag.FolderID != boxId)
            return false;
        VopaSet::instance().removeSection(TagSection(tag.Date));
        return true;
    });
    if (m_pHost)
        PostToTags(WM_VOPA_TAGCHANGED, 0, 0);
}

void CTagSet::FollowMovedPapers(const QList<FileOps::Result> &results, int boxId)
{
    for (const FileOps::Result &result : results) {
        // A done result with no target has nowhere to point and is skipped.
        if (result.done() && !result.target.isEmpty())
            MoveTags(result.target, boxId, result.source, PathParts::Folder(result.target));
    }
}

void CTagSet::NotifyTagChanged(const QString &path)
{
    if (m_tags.isEmpty())
        LoadTags();
    const QString name = PathParts::FileName(path);
    // The name alone decides, whatever box the tag was made in.
    const bool tagged = std::any_of(m_tags.cbegin(), m_tags.cend(), [&](const TAGDATA &tag) { return tag.Name == name; });
    if (m_hTagWnd)
        FindTagProgram();
    if (tagged && m_hTagWnd && !m_pHost->PostToTagWindow(m_hTagWnd, WM_VOPA_TAGCHANGED, 0, kLabelChanged))
        m_hTagWnd = 0;
}

void CTagSet::NotifyTagsChanged()
{
    // Without a host there is no window to post to.
    if (m_pHost)
        PostToTags(WM_VOPA_TAGCHANGED, 0, 0);
}

void CTagSet::ShowTags()
{
    if (m_pHost)
        PostToTags(WM_VOPA_TAGSHOW, 0, 0);
}
