#pragma once

#include "platform/FileAttributes.h"
#include "store/CFileSet.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The reading of one box folder as the scan lists it: the folder's names in
// byte order, each entry's record (filtered as the terms say) and the list
// in the box's order. The names are read first, then the entries in pieces,
// each piece on up to four threads, so that a caller may show what was read
// so far; the list at the end is the same however the names were cut. A
// reader only reads: what a scan writes is the paper set's (FinishScan).
class FolderReader
{
public:
    FolderReader(const CFileSet::ScanTerms &terms, std::function<int(const FILEDATA &)> labelOf = {});
    ~FolderReader();
    FolderReader(const FolderReader &) = delete;
    FolderReader &operator=(const FolderReader &) = delete;

    // Opens the folder and reads its names; false when it cannot be opened.
    bool Open();
    qsizetype NameCount() const { return m_names.size(); }
    // The folder's names in byte order.
    const QList<QByteArray> &Names() const { return m_names; }
    // How many of the names were read.
    qsizetype ReadCount() const { return m_next; }
    bool AtEnd() const { return m_next >= m_names.size(); }
    // Reads the next count names (every name left with -1).
    void ReadPiece(qsizetype count = -1);
    // Once *stop holds, a piece under way ends at its next name and what it
    // read is dropped.
    void SetStop(const std::atomic<bool> *stop) { m_stop = stop; }

    // Rows of an earlier reading of the folder (in the list's order under
    // the same terms) that stand in for the names not read yet, as long as
    // the folder still holds their names.
    void SetKept(const QList<FILEDATA> &rows);
    // The entries read so far in the list's order, with the kept rows of
    // the names not read yet among them.
    QList<FILEDATA> ListSoFar() const;
    // The list once every name was read: its entries move out.
    void Finish(CFileSet::ScannedFolder &out);

    // Puts the entries of one folder, as an earlier read listed them, in the
    // order of terms as a read of the folder would (the order file read
    // now).
    static void PutInOrder(QList<FILEDATA> &list, const CFileSet::ScanTerms &terms);
    // The record of the one entry at path in terms.folder, as a read of the
    // folder holding it would list it; none when it would not be listed
    // (the terms' held paper is listed whatever its marks say).
    static std::optional<FILEDATA> ReadEntry(const CFileSet::ScanTerms &terms, const QString &path);
    // folder with one trailing "/".
    static QString Prefix(const QString &folder);

private:
    struct Item;
    struct Part;
    class ListOrder;
    class ManualOrder;
    class LocalTimes;

    // Whether two entries have equal order keys.
    static bool HasEqualKeys(const std::vector<Item> &items);
    // Whether the name a sorts before b in the byte order of their UTF-8.
    static bool NameLess(QStringView a, QStringView b);
    // Opens the folder and reads what every entry needs: the order and
    // attachment files, what the file system keeps.
    bool OpenFolder();
    // Reads the names [begin, end) into part.
    void ReadNames(qsizetype begin, qsizetype end, Part &part);
    // The item of one name, when it is listed.
    bool ReadName(const QByteArray &encodedName, Item &item, Part &part);
    bool IsAttachment(const QString &fileName) const;
    // The new items [first, end) join the list: companion marks, places in
    // the order file, and their order merged into the list's.
    void Place(size_t first);

    CFileSet::ScanTerms m_terms;
    std::function<int(const FILEDATA &)> m_labelOf;
    const std::atomic<bool> *m_stop = nullptr;
    int m_dirFd = -1;
    QString m_prefix;
    QByteArray m_encodedPrefix;
    QString m_heldName;
    QList<QByteArray> m_names;
    qsizetype m_next = 0;
    FileAttributes::Keeping m_keeping = FileAttributes::Keeping::Own;
    QSet<QString> m_attachments;
    QString m_attachmentText;
    std::unique_ptr<ListOrder> m_order;
    std::unique_ptr<ManualOrder> m_manual;
    std::unique_ptr<LocalTimes> m_localTimes;
    std::vector<Item> m_items;
    // The items' indexes in the list's order.
    std::vector<int> m_sorted;
    QSet<QString> m_companions;
    QList<QByteArray> m_hiddenNames;
    CFileSet::NonUtf8Entries m_nonUtf8;
    bool m_rewriteOrder = false;
    // Kept rows, each with its name, in their list's order.
    std::vector<Item> m_kept;
    std::vector<QByteArray> m_keptNames;
};
