/*
 * Collects distinct, length-checked paths and converts them to and from drag data. The drag data
 * is a list of file URLs plus a little-endian drop block: a 20-byte header followed by zero-ended
 * UTF-16 paths. Every path goes through AddFile, whether it is added directly, from URLs or from a
 * block.
 */
#include "panes/CDropFile.h"

#include "platform/PathLimits.h"
#include "store/CFileSet.h"

#include <QMimeData>
#include <QUrl>
#include <QtEndian>

#include <algorithm>

const QString CDropFile::kDropBlockType = QStringLiteral("application/x-vopa-hdrop");

namespace {

constexpr int kHeaderSize = 20;

} // namespace

bool CDropFile::AddFile(const QString &path)
{
    // The checks run in order: empty or already listed, then a schedule day of the paper set, then
    // length. Only a path that passes all three is listed. Only accepted paths go into m_added, so
    // a refused path is checked again each time it comes back.
    if (path.isEmpty() || m_added.contains(path))
        return false;
    if (m_files && m_files->IsPlaceholder(path))
        return false;
    if (!PathLimits::Fits(path)) {
        m_tooLong.append(path);
        return false;
    }
    m_paths.append(path);
    m_added.insert(path);
    return true;
}

QByteArray CDropFile::MakeDropBlock() const
{
    // The header starts zeroed, and only the list offset at byte 0 and the wide-character flag at
    // byte 16 are set. For the paths "a" and "bc" the block is 20 + 4 + 6 + 2 = 32 bytes.
    QByteArray block(kHeaderSize, '\0');
    qToLittleEndian<quint32>(kHeaderSize, block.data());
    qToLittleEndian<quint32>(1, block.data() + 16);
    for (const QString &path : m_paths) {
        block.append(reinterpret_cast<const char *>(path.utf16()), path.size() * 2);
        block.append(2, '\0');
    }
    block.append(2, '\0');
    return block;
}

QStringList CDropFile::ReadDropBlock(const QByteArray &block)
{
    // A block needs its header plus at least the closing zero.
    if (block.size() < kHeaderSize + 2)
        return {};
    const quint32 offset = qFromLittleEndian<quint32>(block.constData());
    const bool wide = qFromLittleEndian<quint32>(block.constData() + 16) != 0;
    // Only wide-character blocks whose list starts after the header and inside the block are read.
    if (!wide || offset < kHeaderSize || offset >= quint32(block.size()))
        return {};
    QStringList paths;
    const QByteArray body = block.mid(offset);
    // An odd last byte is left out.
    const qsizetype units = body.size() / 2;
    const auto unit = [&](qsizetype i) { return qFromLittleEndian<char16_t>(body.constData() + 2 * i); };
    QString path;
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t c = unit(i);
        if (c != 0) {
            path.append(QChar(c));
            continue;
        }
        // A zero that follows another zero, or opens the list, ends it. An empty list is therefore
        // the single closing zero, and an empty path in the middle cuts the list there.
        if (path.isEmpty())
            return paths; // the closing zero
        paths.append(path);
        path.clear();
    }
    return {}; // no closing zero: not a whole list
}

QMimeData *CDropFile::MakeMimeData() const
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : m_paths)
        urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    data->setData(kDropBlockType, MakeDropBlock());
    return data;
}

bool CDropFile::HasFiles(const QMimeData *data)
{
    if (!data)
        return false;
    if (data->hasFormat(kDropBlockType))
        return true;
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); });
}

void CDropFile::AddMimeData(const QMimeData *data)
{
    if (!data)
        return;
    // When the data carries URLs the block is not read, even if it is present.
    if (data->hasUrls()) {
        for (const QUrl &url : data->urls()) {
            if (!url.isLocalFile())
                continue;
            QString path = url.toLocalFile();
            // Trailing slashes are removed so that "/a/" and "/a" count as one path; "/" itself is
            // kept.
            while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
                path.chop(1);
            AddFile(path);
        }
        return;
    }
    for (const QString &path : ReadDropBlock(data->data(kDropBlockType)))
        AddFile(path);
}
