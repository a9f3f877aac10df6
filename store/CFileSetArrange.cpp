// The two files the paper set keeps beside the papers of a box: the manual
// order "Arrange.ini" and the attachment list "Attachment.ini".

#include "store/CFileSet.h"

#include "platform/AtomicFile.h"
#include "platform/FileAttributes.h"
#include "store/CFolderSet.h"
#include "store/StoreHost.h"
#include "store/codec/Cp932.h"

#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>

namespace {

constexpr qint32 kArrangeMagic = 170;
const QString kArrangeFile = QStringLiteral("/Arrange.ini");
const QString kAttachmentFile = QStringLiteral("/Attachment.ini");
const QByteArray kUtf8Signature = QByteArrayLiteral("\xef\xbb\xbf");

// The attachment list's bytes: CP932, as Windows writes and reads it, where
// every name reads back from CP932 as itself. A name CP932 cannot hold would
// be lost in it: such a list is UTF-8 with its signature, so every mark
// stays here (on Windows the names that are not ASCII are then unknown).
QByteArray attachmentListBytes(const QString &text)
{
    bool complete = false;
    const QByteArray cp932 = Cp932::encode(text, &complete);
    if (complete && Cp932::decode(cp932) == text)
        return cp932;
    return kUtf8Signature + text.toUtf8();
}

// How many names of an attachment list name a file of folder.
int filesNamed(const QString &folder, const QString &list)
{
    const QStringList names = CFileSet::AttachmentNames(list);
    return int(std::count_if(names.cbegin(), names.cend(), [&folder](const QString &name) {
        return !name.isEmpty() && QFileInfo::exists(folder + QLatin1Char('/') + name);
    }));
}

} // namespace

QStringList CFileSet::AttachmentNames(const QString &list)
{
    QStringList names = list.split(QLatin1Char(','));
    names.removeLast(); // no comma follows the last part
    return names;
}

QList<quint64> CFileSet::ReadArrangeKeys(const QString &folder)
{
    QList<quint64> keys;
    // The box's own file: a link or a pipe in its place is no order.
    const QByteArray bytes = AtomicFile::readOwn(folder + kArrangeFile);
    if (bytes.size() < 4 || qFromLittleEndian<qint32>(bytes.constData()) != kArrangeMagic)
        return keys;
    const qint32 count = bytes.size() >= 8 ? qFromLittleEndian<qint32>(bytes.constData() + 4) : 0;
    // The count is believed only as far as the file holds keys.
    const qint64 present = std::min<qint64>(std::max(count, 0), (bytes.size() - 8) / 8);
    if (present <= 0)
        return keys;
    const QByteArrayView body = QByteArrayView(bytes).sliced(8, present * 8);
    keys.reserve(body.size() / 8);
    for (qsizetype at = 0; at + 8 <= body.size(); at += 8) {
        const quint32 low = qFromLittleEndian<quint32>(body.constData() + at);
        const quint32 high = qFromLittleEndian<quint32>(body.constData() + at + 4);
        keys.append((quint64(high) << 32) | low);
    }
    return keys;
}

QList<quint64> CFileSet::MergeArrangeKeys(const QList<quint64> &stored, const QList<quint64> &shown)
{
    // The hidden papers keep their places; the places of the shown ones are
    // filled with the shown papers in their new order; new ones come last.
    const QSet<quint64> shownSet(shown.cbegin(), shown.cend());
    QList<quint64> merged;
    merged.reserve(std::max(stored.size(), shown.size()));
    qsizetype next = 0;
    QSet<quint64> placed;
    for (const quint64 key : stored) {
        if (!shownSet.contains(key)) {
            merged.append(key);
            continue;
        }
        if (placed.contains(key) || next >= shown.size())
            continue;
        placed.insert(shown[next]);
        merged.append(shown[next++]);
    }
    while (next < shown.size())
        merged.append(shown[next++]);
    return merged;
}

bool CFileSet::StoreArrange(const QString &folder, const QList<FILEDATA> &list) const
{
    QList<quint64> keys;
    keys.reserve(list.size());
    for (const FILEDATA &e : list)
        keys.append(OrderKey(e.creation));
    // Under a label filter, or while a reading behind the window has not
    // listed every paper, the list shows only some papers: the others must
    // not lose their places in the order. Where no one keeps creation
    // times, a key that no listed paper holds may be a paper's all the
    // same, by the time Windows keeps for it: it keeps its place too.
    if (m_nLabelFilter || m_bPartial || !FileAttributes::keepsCreationTimes(folder))
        keys = MergeArrangeKeys(ReadArrangeKeys(folder), keys);
    QByteArray bytes(8 + 8 * keys.size(), Qt::Uninitialized);
    char *p = bytes.data();
    qToLittleEndian<qint32>(kArrangeMagic, p);
    qToLittleEndian<qint32>(qint32(keys.size()), p + 4);
    p += 8;
    for (const quint64 key : keys) {
        qToLittleEndian<quint32>(quint32(key), p);
        qToLittleEndian<quint32>(quint32(key >> 32), p + 4);
        p += 8;
    }
    if (!AtomicFile::writeOwnHidden(folder + kArrangeFile, bytes))
        return false;
    if (m_pHost) {
        m_pHost->SetSavingFlag(true);
        m_pHost->PostFolderChanged();
    }
    return true;
}

BOOL CFileSet::SaveArrange()
{
    QString folder = m_strFolder;
    StripTrailingBackslash(folder);
    return StoreArrange(folder, m_papers) ? TRUE : FALSE;
}

QString CFileSet::ReadAttachmentList(const QString &folder)
{
    // The box's own file: a link or a pipe in its place is no list.
    const QByteArray bytes = AtomicFile::readOwn(folder + kAttachmentFile);
    if (bytes.startsWith(kUtf8Signature))
        return QString::fromUtf8(bytes.mid(kUtf8Signature.size()));
    // Windows writes CP932, and so does this program; older versions of it
    // wrote UTF-8 without a signature. Some CP932 names are UTF-8 bytes too
    // (half-width "ﾃｽ" is C3 BD, UTF-8's "ý"): the reading whose names
    // are the folder's papers is the list's.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    const QString cp932 = Cp932::decode(bytes);
    if (utf8.hasError() || text == cp932)
        return cp932;
    return filesNamed(folder, text) > filesNamed(folder, cp932) ? text : cp932;
}

BOOL CFileSet::SaveAttachmentList()
{
    if (m_papers.isEmpty())
        return TRUE;
    QString text;
    for (const FILEDATA &e : m_papers) {
        if (e.attachment)
            text += GetFileNamePart(e.path) + QLatin1Char(',');
    }
    const CTopic *box = m_pFolderSet ? m_pFolderSet->GetTopic(kCurrent) : nullptr;
    QString folder = box ? box->GetCurrentPath() : m_strFolder;
    StripTrailingBackslash(folder);
    return AtomicFile::writeOwnHidden(folder + kAttachmentFile, attachmentListBytes(text)) ? TRUE : FALSE;
}

BOOL CFileSet::SetAttachmentFlag(int index, int flag)
{
    FILEDATA *e = Entry(index < 0 ? kCurrent : index);
    if (!e)
        return FALSE;
    e->attachment = flag;
    return SaveAttachmentList();
}

int CFileSet::GetAttachmentFlag(int index) const
{
    const FILEDATA *e = Entry(index < 0 ? kCurrent : index);
    return e ? e->attachment : 0;
}
