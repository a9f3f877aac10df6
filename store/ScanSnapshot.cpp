#include "store/ScanSnapshot.h"

#include "common/FileTime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr quint32 kMagic = 0x56534e50; // "VSNP"
constexpr quint32 kVersion = 3;

template <typename T>
void put(QByteArray &out, T value)
{
    value = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

void putString(QByteArray &out, const QString &text)
{
    put(out, quint32(text.size()));
    out.append(reinterpret_cast<const char *>(text.constData()), text.size() * qsizetype(sizeof(char16_t)));
}

void putBytes(QByteArray &out, const QByteArray &bytes)
{
    put(out, quint32(bytes.size()));
    out.append(bytes);
}

// The records field by field in a plain binary form (a start reads ten
// thousand of them while the window is built, and a stream reader's
// per-field calls would cost more than the scan they stand for), handed to
// sink in pieces: a start keeps its read while the window is built, where a
// whole copy of the file in memory would fault in pages of its own.
template <typename Sink>
void writeList(const QList<FILEDATA> &list, Sink sink)
{
    constexpr qsizetype kPiece = 64 * 1024;
    QByteArray out;
    out.reserve(kPiece + 4096);
    put(out, qint64(list.size()));
    for (const FILEDATA &d : list) {
        putString(out, d.path);
        putString(out, d.title);
        putString(out, d.ext);
        put(out, quint64(d.creation.value()));
        put(out, quint64(d.lastWrite.value()));
        for (const qint32 field : {qint32(d.saved), qint32(d.size), qint32(d.label), qint32(d.orderIndex),
                                   qint32(d.isFolder), qint32(d.cut), qint32(d.placeholder), qint32(d.dated),
                                   qint32(d.hasFilesFolder), qint32(d.attachment)})
            put(out, field);
        if (out.size() >= kPiece) {
            sink(out);
            out.resize(0);
        }
    }
    sink(out);
}

QByteArray listBytes(const QList<FILEDATA> &list)
{
    QByteArray bytes;
    writeList(list, [&bytes](const QByteArray &piece) { bytes += piece; });
    return bytes;
}

// Reads what listBytes wrote; every read is checked against the end, so a
// damaged file fails instead of reading past it.
class Reader
{
public:
    explicit Reader(QByteArrayView bytes)
        : m_at(bytes.data())
        , m_end(bytes.data() + bytes.size())
    {
    }

    template <typename T>
    bool get(T &value)
    {
        if (m_end - m_at < qsizetype(sizeof value))
            return false;
        std::memcpy(&value, m_at, sizeof value);
        value = qFromLittleEndian(value);
        m_at += sizeof value;
        return true;
    }

    // Shares same's text when the text is the same: most records of a box
    // have one of a few extensions.
    bool getString(QString &text, const QString &same)
    {
        QStringView read;
        if (!getView(read))
            return false;
        text = read == same ? same : read.toString();
        return true;
    }

    // The text where it lies in the bytes, which must then outlive every
    // copy of it.
    bool borrowString(QString &text)
    {
        // Every field of the file is a whole number of units, and the file
        // is mapped at a page, so a text always lies on its alignment.
        QStringView read;
        if (!getView(read))
            return false;
        text = QString::fromRawData(read.data(), read.size());
        return true;
    }

    bool atEnd() const { return m_at == m_end; }

private:
    bool getView(QStringView &text)
    {
        quint32 length = 0;
        if (!get(length) || (m_end - m_at) / qsizetype(sizeof(char16_t)) < qsizetype(length))
            return false;
        text = QStringView(reinterpret_cast<const QChar *>(m_at), qsizetype(length));
        m_at += text.size() * qsizetype(sizeof(char16_t));
        return true;
    }

    const char *m_at;
    const char *m_end;
};

// The records' paths and titles borrow their texts from bytes, which must
// outlive every copy of them: a start reads ten thousand records, and a
// heap copy of each text would cost the pages it lands on, each first
// touch far dearer than the copy.
std::optional<QList<FILEDATA>> readList(QByteArrayView bytes)
{
    Reader in(bytes);
    qint64 count = 0;
    // Each record takes far more than a byte: a larger count is damage.
    if (!in.get(count) || count < 0 || count > bytes.size())
        return std::nullopt;
    QList<FILEDATA> list;
    list.reserve(count);
    QString lastExt;
    for (qint64 i = 0; i < count; ++i) {
        FILEDATA d;
        quint64 creation = 0, lastWrite = 0;
        qint32 fields[10];
        bool read = in.borrowString(d.path) && in.borrowString(d.title) && in.getString(d.ext, lastExt)
            && in.get(creation) && in.get(lastWrite);
        for (qint32 &field : fields)
            read = read && in.get(field);
        if (!read)
            return std::nullopt;
        d.creation = FILETIME::fromValue(creation);
        d.lastWrite = FILETIME::fromValue(lastWrite);
        d.saved = fields[0];
        d.size = DWORD(fields[1]);
        d.label = fields[2];
        d.orderIndex = fields[3];
        d.isFolder = fields[4];
        d.cut = fields[5];
        d.placeholder = fields[6];
        d.dated = fields[7];
        d.hasFilesFolder = fields[8];
        d.attachment = fields[9];
        lastExt = d.ext;
        list.append(std::move(d));
    }
    if (!in.atEnd())
        return std::nullopt;
    return list;
}

// A scan whose taking writes into the folder is read by the start itself,
// and so is one that left names out for not being UTF-8, which the user is
// told of (the kept file holds the list alone).
bool keepable(const CFileSet::ScannedFolder &scanned, const ScanSnapshot::Stamp &stamp)
{
    return !scanned.rewriteOrder && scanned.hiddenNames.isEmpty() && scanned.nonUtf8.Count() == 0 && stamp.Settled();
}

struct Parts
{
    QByteArrayView header;
    QByteArrayView body;
};

// The header and the records of a kept file's bytes; nothing when the
// header's length does not fit.
Parts split(QByteArrayView bytes)
{
    Reader in(bytes);
    quint32 length = 0;
    if (!in.get(length) || length > quint32(bytes.size() - 4))
        return {};
    return {bytes.sliced(4, length), bytes.sliced(4 + length)};
}

// The kept file mapped rather than copied: its pages are the page cache's,
// where a copy would fault in as many pages of its own. The file is only
// ever replaced whole, by a rename, so a mapping never sees it change or
// get cut short.
class KeptFile
{
public:
    explicit KeptFile(const QString &path)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat st;
        if (::fstat(fd, &st) == 0 && st.st_size > 0) {
            void *data = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
            if (data != MAP_FAILED) {
                m_data = data;
                m_size = size_t(st.st_size);
                m_parts = split(QByteArrayView(static_cast<const char *>(data), qsizetype(m_size)));
            }
        }
        ::close(fd);
    }

    ~KeptFile()
    {
        if (m_data)
            ::munmap(m_data, m_size);
    }

    KeptFile(const KeptFile &) = delete;
    KeptFile &operator=(const KeptFile &) = delete;

    const Parts &parts() const { return m_parts; }

    // Leaves the file mapped until the program ends: records borrow their
    // texts from it, and their copies go all over the program. Its pages
    // are the page cache's, which the system takes back when it needs them.
    void KeepMapped() { m_data = nullptr; }

private:
    void *m_data = nullptr;
    size_t m_size = 0;
    Parts m_parts;
};

// The rules the local times were taken by, as the C library finds them: TZ,
// or the zone file /etc/localtime names (a zone time-database object would
// load far more than a scan takes).
QByteArray localZone()
{
    QByteArray zone = qgetenv("TZ");
    char target[PATH_MAX];
    const ssize_t length = ::readlink("/etc/localtime", target, sizeof target);
    if (length > 0)
        zone += '|' + QByteArray(target, length);
    struct statx sx;
    if (::statx(AT_FDCWD, "/etc/localtime", 0, STATX_INO | STATX_SIZE | STATX_MTIME, &sx) == 0)
        zone += '|' + QByteArray::number(sx.stx_ino) + ':' + QByteArray::number(sx.stx_size) + ':'
            + QByteArray::number(FileTime::unixNanoseconds(sx.stx_mtime));
    return zone;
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
    return Stamp{(quint64(sx.stx_dev_major) << 32) | sx.stx_dev_minor, sx.stx_ino,
                 FileTime::unixNanoseconds(sx.stx_mtime), FileTime::unixNanoseconds(sx.stx_ctime),
                 FileTime::toUnixNanoseconds(FileTime::now())};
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
    QByteArray bytes = TermsPart(terms);
    for (const qint64 field : {qint64(stamp.device), qint64(stamp.inode), stamp.modifiedNs, stamp.changedNs})
        put(bytes, field);
    // Even, so that the records' texts that follow lie on their own alignment.
    if (bytes.size() % 2)
        bytes.append('\0');
    return bytes;
}

QByteArray ScanSnapshot::TermsPart(const CFileSet::ScanTerms &terms) const
{
    QByteArray bytes;
    put(bytes, kMagic);
    put(bytes, kVersion);
    putBytes(bytes, localZone());
    putString(bytes, terms.folder);
    for (const qint32 field : {qint32(terms.sortMode), qint32(terms.labelFilter), qint32(terms.schedule),
                               qint32(terms.days), qint32(terms.showBackups), qint32(terms.systemFolders)})
        put(bytes, field);
    putString(bytes, terms.schedule ? terms.today : QString());
    return bytes;
}

bool ScanSnapshot::OfTerms(QByteArrayView header, const CFileSet::ScanTerms &terms) const
{
    // The stamp's part is as long whatever the stamp.
    return header.size() == Header(terms, Stamp()).size() && header.startsWith(TermsPart(terms));
}

ScanSnapshot::Holds ScanSnapshot::Check(const CFileSet::ScanTerms &terms) const
{
    const std::optional<Stamp> stamp = StampOf(terms.folder);
    const KeptFile file(m_file);
    const QByteArrayView header = file.parts().header;
    if (!stamp || header.isEmpty() || !OfTerms(header, terms))
        return Holds::Nothing;
    return header == QByteArrayView(Header(terms, *stamp)) ? Holds::Fresh : Holds::Stale;
}

std::optional<CFileSet::ScannedFolder> ScanSnapshot::Load(const CFileSet::ScanTerms &terms,
                                                          const std::function<void()> &beforeRecords,
                                                          bool stale) const
{
    const std::optional<Stamp> stamp = StampOf(terms.folder);
    if (!stamp)
        return std::nullopt;
    KeptFile file(m_file);
    const Parts &kept = file.parts();
    if (kept.header.isEmpty() || !(stale ? OfTerms(kept.header, terms) : kept.header == QByteArrayView(Header(terms, *stamp))))
        return std::nullopt;
    if (beforeRecords)
        beforeRecords();
    std::optional<QList<FILEDATA>> list = readList(kept.body);
    if (!list)
        return std::nullopt;
    file.KeepMapped();
    CFileSet::ScannedFolder scanned;
    scanned.list = std::move(*list);
    return scanned;
}

void ScanSnapshot::Save(const CFileSet::ScanTerms &terms, const Stamp &stamp,
                        const CFileSet::ScannedFolder &scanned) const
{
    if (!keepable(scanned, stamp)) {
        QFile::remove(m_file);
        return;
    }
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    // A cache: written beside its place and renamed over it, so a reader
    // never meets half a file, but not synced; one cut short by a crash
    // reads as damaged and is read past.
    QTemporaryFile temp(m_file + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        return;
    const QByteArray header = Header(terms, stamp);
    QByteArray prefix;
    put(prefix, quint32(header.size()));
    bool written = temp.write(prefix) == prefix.size() && temp.write(header) == header.size();
    writeList(scanned.list, [&](const QByteArray &piece) { written = written && temp.write(piece) == piece.size(); });
    if (written && temp.flush() && ::rename(QFile::encodeName(temp.fileName()).constData(),
                                            QFile::encodeName(m_file).constData())
            == 0)
        temp.setAutoRemove(false);
}

bool ScanSnapshot::Keep(const CFileSet::ScanTerms &terms, const Stamp &stamp,
                        const CFileSet::ScannedFolder &scanned) const
{
    const KeptFile file(m_file);
    const Parts &kept = file.parts();
    const bool differs = kept.body != QByteArrayView(listBytes(scanned.list));
    if (differs || kept.header != QByteArrayView(Header(terms, stamp)) || !keepable(scanned, stamp))
        Save(terms, stamp, scanned);
    return differs;
}
