#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

class CFileSet;
class QMimeData;

// A list of full paths that panes hand to the store and to drags: each path
// once (compared exactly, as the file system names it), no schedule day
// without a file, and no path the system could not name. An over-long path
// is refused, never cut: a cut path can name another file.
class CDropFile
{
public:
    // The MIME type of the drop block, offered beside text/uri-list.
    static const QString kDropBlockType;

    // files: the paper set whose schedule days are left out; none for a
    // list of plain paths.
    explicit CDropFile(CFileSet *files = nullptr) : m_files(files) {}

    // Adds a path; false when it was left out.
    bool AddFile(const QString &path);
    CDropFile &Add(const QString &path)
    {
        AddFile(path);
        return *this;
    }
    const QStringList &GetFiles() const { return m_paths; }
    int GetCount() const { return int(m_paths.size()); }
    // The paths that were refused for their length.
    const QStringList &TooLong() const { return m_tooLong; }

    // The shell's drop block: a 20-byte header (list offset 20, point 0, 0,
    // not client, wide characters) and the paths in UTF-16, each ended by
    // a zero, with one more zero after the last.
    QByteArray MakeDropBlock() const;
    // The paths of a drop block; empty when the block is not one.
    static QStringList ReadDropBlock(const QByteArray &block);

    // The data a drag of these paths carries: text/uri-list and the block.
    QMimeData *MakeMimeData() const;
    // Whether a drag carries a file list.
    static bool HasFiles(const QMimeData *data);
    // The local files a drag carries, in its order (files of other
    // machines are left out).
    void AddMimeData(const QMimeData *data);

private:
    CFileSet *m_files;
    QStringList m_paths;
    // The same, to find a path again at once in a sweep of many.
    QSet<QString> m_added;
    QStringList m_tooLong;
};
