#pragma once

#include "platform/FileOps.h"
#include "store/CFileSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <optional>

// The worker that empties the trash box: its papers go to the desktop's
// trash off the window's thread, each page with its picture folder
// ("<title>.files"), and first the picture folders whose page is gone, so
// that nothing the list does not show is left in the box's folder. It
// tells how many papers went as it goes, and stops between two papers when
// asked, the rest staying in the trash box (a page's folder always goes
// with its page). Before any of them go, the notes a run killed between
// its notes and its moves left in the desktop's trash without their
// entries are removed (DesktopTrash::settleNotes). Its questions (a paper the desktop's trash cannot take)
// go through confirm, called on this thread: the owner answers them on the
// window's. The window's thread never waits for it, except for a bounded
// join when its owner goes. Where the list is not whole yet (the box is
// still read behind the window), it reads the box's folder itself first,
// as the list would list it, and empties all of it.
class TrashEmptyingThread : public QThread
{
    Q_OBJECT

public:
    // papers: the paths the trash box's list shows, all in folder.
    TrashEmptyingThread(const QString &folder, const QStringList &papers, FileOps::Confirm confirm,
                        QObject *parent = nullptr);
    // The papers a reading of terms.folder under terms lists (every entry
    // but a schedule's day placeholders), read on this thread first.
    TrashEmptyingThread(const CFileSet::ScanTerms &terms, FileOps::Confirm confirm, QObject *parent = nullptr);
    ~TrashEmptyingThread() override;

    void RequestStop() { m_stop.store(true); }
    // Asks the worker to stop and waits for it at most timeoutMs; false
    // when it still runs.
    bool StopAndWait(int timeoutMs);

    // Once it has finished: one result for each entry it sent (the papers
    // and the picture folders, in the order they went).
    const QList<FileOps::Result> &Results() const { return m_results; }
    // The papers that went, and the settings' keys of their labels.
    const QStringList &GonePapers() const { return m_gonePapers; }
    const QStringList &GoneLabelKeys() const { return m_goneKeys; }
    // Whether a stop left papers in the trash box.
    bool Stopped() const { return m_stopped; }
    // Whether the folder could not be read, and so nothing went.
    bool Unread() const { return m_unread; }
    // The papers it sent (read from the folder, where it read them), and
    // their results.
    const QStringList &Papers() const { return m_papers; }
    const QList<FileOps::Result> &PaperResults() const { return m_paperResults; }
    const QString &Folder() const { return m_folder; }

signals:
    // How many of the papers went so far, of how many: told on this thread
    // before each paper goes (a stop asked meanwhile holds that paper), and
    // once more at the end. A window follows it through a count it reads
    // at its own pace (a direct connection), not an event for each paper.
    void progressed(int gone, int total);
    // While the folder is read first: how many of its names were read, of
    // how many (-1 until they are counted); direct, as progressed.
    void reading(int read, int names);

protected:
    void run() override;

private:
    // What an entry of the list sent is.
    enum class Kind { Paper, PagesFolder, LoneFolder };
    struct Entry
    {
        QString path;
        Kind kind = Kind::Paper;
        int papersBefore = 0;
    };

    // The entries in the order they go: the picture folders without a
    // page first, then each paper, a page followed by its folder.
    QList<Entry> Entries() const;
    // Whether entry may go now: a stop holds the papers, never a page's
    // folder from its page nor a folder whose page is gone. A paper's
    // label key is read into labelKey the first time it is asked.
    bool MayGo(const Entry &entry, QString &labelKey);
    // The papers of the folder as m_terms list them; false when the folder
    // could not be read or a stop came first.
    bool ReadPapers();

    const QString m_folder;
    std::optional<CFileSet::ScanTerms> m_terms;
    QStringList m_papers;
    const FileOps::Confirm m_confirm;
    std::atomic<bool> m_stop{false};
    QList<FileOps::Result> m_results;
    QList<FileOps::Result> m_paperResults;
    QStringList m_gonePapers;
    QStringList m_goneKeys;
    bool m_stopped = false;
    bool m_unread = false;
};
