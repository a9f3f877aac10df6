#include "store/ScanSnapshot.h"

#include "platform/AtomicFile.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <algorithm>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr quint32 kMagic = 0x56534e50; // "VSNP"
constexpr quint32 kVersion = 1;

void prepare(QDataStream &stream)
{
    stream.setVersion(QDataStream::Qt_6_4);
    stream.setByteOrder(QDataStream::LittleEndian);
}

QByteArray listBytes(const QList<FILEDATA> &list)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    prepare(out);
    out << qint64(list.size());
    for (const FILEDATA &d : list) {
        out << d.path << d.title << d.ext << quint64(d.creation.value()) << quint64(d.lastWrite.value());
        out << qint32(d.saved) << quint32(d.size) << qint32(d.label) << qint32(d.orderIndex) << qint32(d.isFolder)
            << qint32(d.cut) << qint32(d.placeholder) << qint32(d.dated) << qint32(d.hasFilesFolder)
            << qint32(d.attachment);
    }
    return bytes;
}

std::optional<QList<FILEDATA>> readList(const QByteArray &bytes)
{
    QDataStream in(bytes);
    prepare(in);
    qint64 count = 0;
    in >> count;
    // Each record takes far more than a byte: a larger count is damage.
    if (in.status() != QDataStream::Ok || count < 0 || count > bytes.size())
        return std::nullopt;
    QList<FILEDATA> list;
    list.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        FILEDATA d;
        quint64 creation = 0, lastWrite = 0;
        qint32 saved, label, orderIndex, isFolder, cut, placeholder, dated, hasFilesFolder, attachment;
        quint32 size;
        in >> d.path >> d.title >> d.ext >> creation >> lastWrite >> saved >> size >> label >> orderIndex >> isFolder
            >> cut >> placeholder >> dated >> hasFilesFolder >> attachment;
        if (in.status() != QDataStream::Ok)
            return std::nullopt;
        d.creation = FILETIME::fromValue(creation);
        d.lastWrite = FILETIME::fromValue(lastWrite);
        d.saved = saved;
        d.size = size;
        d.label = label;
        d.orderIndex = orderIndex;
        d.isFolder = isFolder;
        d.cut = cut;
        d.placeholder = placeholder;
        d.dated = dated;
        d.hasFilesFolder = hasFilesFolder;
        d.attachment = attachment;
        list.append(std::move(d));
    }
    if (!in.atEnd())
        return std::nullopt;
    return list;
}

// A scan whose taking writes into the folder is read by the start itself.
bool keepable(const CFileSet::ScannedFolder &scanned, const ScanSnapshot::Stamp &stamp)
{
    return !scanned.rewriteOrder && scanned.hiddenNames.isEmpty() && stamp.Settled();
}

QByteArray compose(const QByteArray &header, const QByteArray &body)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    prepare(out);
    out << header << body;
    return bytes;
}

qint64 nanoseconds(const struct statx_timestamp &t)
{
    return qint64(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

} // namespace

ScanSnapshot::ScanSnapshot(QString file)
    : m_file(std::move(file))
{
}

std::optional<ScanSnapshot::Stamp> ScanSnapshot::StampOf(const QString &folder)
{
    struct statx sx;
    if (::statx(AT_FDCWD, QFile::encodeName(folder).constData(), 0, STATX_INO | STATX_MTIME | STATX_CTIME, &sx) != 0)
        return std::nullopt;
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return Stamp{(quint64(sx.stx_dev_major) << 32) | sx.stx_dev_minor, sx.stx_ino, nanoseconds(sx.stx_mtime),
                 nanoseconds(sx.stx_ctime), qint64(now.tv_sec) * 1000000000LL + now.tv_nsec};
}

bool ScanSnapshot::Stamp::Settled() const
{
    return takenNs - std::max(modifiedNs, changedNs) > kClockStepNs;
}

// Everything a scan's records depend on besides the folder's contents: the
// terms (today only in a schedule box, the one place a scan reads it) and
// the time zone the local times were taken in.
QByteArray ScanSnapshot::Header(const CFileSet::ScanTerms &terms, const Stamp &stamp) const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    prepare(out);
    out << kMagic << kVersion << QTimeZone::systemTimeZoneId() << terms.folder << qint32(terms.sortMode)
        << qint32(terms.labelFilter) << terms.schedule << qint32(terms.days) << terms.showBackups
        << (terms.schedule ? terms.today : QString()) << stamp.device << stamp.inode << stamp.modifiedNs
        << stamp.changedNs;
    return bytes;
}

std::optional<CFileSet::ScannedFolder> ScanSnapshot::Load(const CFileSet::ScanTerms &terms) const
{
    const std::optional<Stamp> stamp = StampOf(terms.folder);
    if (!stamp)
        return std::nullopt;
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QDataStream in(&file);
    prepare(in);
    QByteArray header, body;
    in >> header >> body;
    if (in.status() != QDataStream::Ok || header != Header(terms, *stamp))
        return std::nullopt;
    std::optional<QList<FILEDATA>> list = readList(body);
    if (!list)
        return std::nullopt;
    CFileSet::ScannedFolder scanned;
    scanned.list = std::move(*list);
    return scanned;
}

QByteArray ScanSnapshot::Bytes(const CFileSet::ScanTerms &terms, const Stamp &stamp,
                               const CFileSet::ScannedFolder &scanned) const
{
    return keepable(scanned, stamp) ? compose(Header(terms, stamp), listBytes(scanned.list)) : QByteArray();
}

void ScanSnapshot::Write(const QByteArray &bytes) const
{
    if (bytes.isEmpty()) {
        QFile::remove(m_file);
        return;
    }
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    AtomicFile::write(m_file, bytes);
}

bool ScanSnapshot::Keep(const CFileSet::ScanTerms &terms, const Stamp &stamp,
                        const CFileSet::ScannedFolder &scanned) const
{
    QByteArray keptHeader, keptBody;
    QFile kept(m_file);
    if (kept.open(QIODevice::ReadOnly)) {
        QDataStream in(&kept);
        prepare(in);
        in >> keptHeader >> keptBody;
    }
    const QByteArray body = listBytes(scanned.list);
    if (!keepable(scanned, stamp)) {
        Write({});
        return keptBody != body;
    }
    const QByteArray header = Header(terms, stamp);
    if (keptHeader != header || keptBody != body)
        Write(compose(header, body));
    return keptBody != body;
}
