#pragma once

#include "store/CFileSet.h"

#include <QString>

#include <functional>
#include <optional>

// The start box's scan kept from one run to the next, so that the window
// can show a large box without first reading every paper in it. The program
// reads the folder again once the window is up and takes what changed (a
// paper written in place leaves the folder's own times alone). The file is
// a cache: one that is missing, damaged, for other terms or for a folder
// that has changed since is read past.
class ScanSnapshot
{
public:
    // The folder itself: which folder it is and when its names last changed
    // (read at takenNs).
    struct Stamp
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        qint64 takenNs = 0;
        // A folder that changed shortly before its stamp was taken may change
        // again within the same step of the file system's clock, and look
        // the same: its scan is not kept.
        bool Settled() const;
    };

    explicit ScanSnapshot(QString file);

    // The stamp of folder now; none when it cannot be read.
    static std::optional<Stamp> StampOf(const QString &folder);

    // What the kept file holds for terms: nothing, the scan of the folder
    // as it is, or a scan of the folder as it was before its names changed.
    enum class Holds { Nothing, Fresh, Stale };
    Holds Check(const CFileSet::ScanTerms &terms) const;

    // The kept scan of terms.folder under terms, while the folder still has
    // the stamp it had when that scan began (with stale, whatever its stamp
    // now: its rows only stand in for a reading of the folder). beforeRecords,
    // when given, is called once the kept file is known to hold, before its
    // records are read.
    std::optional<CFileSet::ScannedFolder> Load(const CFileSet::ScanTerms &terms,
                                                const std::function<void()> &beforeRecords = {},
                                                bool stale = false) const;

    // Keeps scanned, read under terms after stamp was taken. A scan is not
    // kept (and the kept one goes) when its taking writes into the folder
    // (a new order file, stale temporaries to remove), which the start
    // reads itself, when it left out names that are not UTF-8 (the kept
    // file holds no count of them), or when the folder had not settled.
    void Save(const CFileSet::ScanTerms &terms, const Stamp &stamp, const CFileSet::ScannedFolder &scanned) const;
    // Keeps scanned as Save does, when it is not what is kept already, and
    // answers whether its list differs from the one kept before.
    bool Keep(const CFileSet::ScanTerms &terms, const Stamp &stamp, const CFileSet::ScannedFolder &scanned) const;

private:
    static constexpr qint64 kClockStepNs = 100'000'000;

    QByteArray Header(const CFileSet::ScanTerms &terms, const Stamp &stamp) const;
    // The header's part before the folder's stamp.
    QByteArray TermsPart(const CFileSet::ScanTerms &terms) const;
    // Whether a kept header is of terms, whatever the folder's stamp.
    bool OfTerms(QByteArrayView header, const CFileSet::ScanTerms &terms) const;

    QString m_file;
};
