/*
 * Empties the trash box on its own thread. run settles leftover desktop-trash notes and, when
 * built from scan terms, reads the folder's papers first. It then orders the entries and hands all
 * their paths to one FileOps::remove call, whose goOn callback is MayGo. MayGo reports progress
 * and checks the stop flag only before papers, so a picture folder is never parted from its page.
 * The results are then split into each paper's result, its gone path and its label key. These are
 * meant to be read after run ends.
 */
#include "store/TrashEmptyingThread.h"

#include "common/FileTime.h"
#include "platform/DesktopTrash.h"
#include "platform/FileAttributes.h"
#include "platform/KeyedLabel.h"
#include "store/CFileSet.h"
#include "store/FolderReader.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

namespace {

// The folder's names are read in pieces of this many, between which the
// count moves and a stop is heard.
constexpr qsizetype kReadPiece = 500;

// A file's name without its last extension, as the list titles it.
QString titleOf(const QString &name)
{
    // This cuts at the last dot only: "a.b.html" gives "a.b", and a name without a dot stays
    // whole.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

} // namespace

TrashEmptyingThread::TrashEmptyingThread(const QString &folder, const QStringList &papers, FileOps::Confirm confirm,
                                         QObject *parent)
    : QThread(parent)
    , m_folder(folder)
    , m_papers(papers)
    , m_confirm(std::move(confirm))
{
}

TrashEmptyingThread::TrashEmptyingThread(const CFileSet::ScanTerms &terms, FileOps::Confirm confirm, QObject *parent)
    : QThread(parent)
    , m_folder(terms.folder)
    , m_terms(terms)
    , m_confirm(std::move(confirm))
{
}

TrashEmptyingThread::~TrashEmptyingThread()
{
    // This waits without a bound, so the stop request must come first or a long emptying would
    // block here.
    RequestStop();
    wait();
}

bool TrashEmptyingThread::StopAndWait(int timeoutMs)
{
    RequestStop();
    // wait returns false when the deadline passes with the thread still running.
    return wait(QDeadlineTimer(timeoutMs));
}

QList<TrashEmptyingThread::Entry> TrashEmptyingThread::Entries() const
{
    // The folder's files by their titles, and its picture folders.
    QSet<QString> titles;
    QSet<QString> pictureFolders;
    // Hidden and system entries are listed too, so no file or folder that a title matches is
    // missed.
    QDirIterator it(m_folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        // A folder without the suffix is neither a title nor a picture folder, so it is left
        // alone.
        if (it.fileInfo().isDir() && name.endsWith(kPictureFolderSuffix))
            pictureFolders.insert(name);
        else if (!it.fileInfo().isDir())
            titles.insert(titleOf(name));
    }
    QList<Entry> entries;
    const QString prefix = m_folder + QLatin1Char('/');
    for (const QString &name : std::as_const(pictureFolders)) {
        // A picture folder is lone when no file in the folder has its title, for example "x.files"
        // with no "x.*" beside it.
        if (!titles.contains(name.chopped(kPictureFolderSuffix.size())))
            entries.append({prefix + name, Kind::LoneFolder, 0});
    }
    int papersBefore = 0;
    for (const QString &paper : m_papers) {
        // papersBefore is this paper's index, the count of papers sent before it. Its pages folder
        // gets the count after the increment.
        entries.append({paper, Kind::Paper, papersBefore++});
        const QFileInfo info(paper);
        const QString folder = titleOf(info.fileName()) + kPictureFolderSuffix;
        // Removing the folder from the set means it is listed once even when two papers share a
        // title. A paper that is itself a folder gets no pages folder.
        if (!info.isDir() && pictureFolders.remove(folder))
            entries.append({prefix + folder, Kind::PagesFolder, papersBefore});
    }
    return entries;
}

bool TrashEmptyingThread::MayGo(const Entry &entry, QString &labelKey)
{
    if (entry.kind != Kind::Paper)
        return true;
    // This is emitted before the stop check, so the count shown is the number of papers before
    // this one.
    emit progressed(entry.papersBefore, int(m_papers.size()));
    if (m_stop.load())
        return false;
    // The settings keep a label by the paper's creation time, which is read
    // while the paper is still there.
    if (labelKey.isNull())
        labelKey = KeyedLabel::KeyOf(FileTime::toLocal(FileAttributes::creationTime(entry.path)));
    return true;
}

bool TrashEmptyingThread::ReadPapers()
{
    FolderReader reader(*m_terms);
    reader.SetStop(&m_stop);
    // -1 stands for names that are not counted yet.
    emit reading(0, -1);
    if (!reader.Open()) {
        m_unread = true;
        return false;
    }
    emit reading(0, int(reader.NameCount()));
    // Reading in pieces lets a stop be heard between pieces; the reader also holds the stop flag
    // itself.
    while (!reader.AtEnd() && !m_stop.load()) {
        reader.ReadPiece(kReadPiece);
        emit reading(int(reader.ReadCount()), int(reader.NameCount()));
    }
    if (m_stop.load()) {
        m_stopped = true;
        return false;
    }
    CFileSet::ScannedFolder scanned;
    reader.Finish(scanned);
    for (const FILEDATA &paper : std::as_const(scanned.list)) {
        // A schedule's day placeholders are no files of the box, so they are not sent.
        if (!paper.placeholder)
            m_papers.append(paper.path);
    }
    return true;
}

void TrashEmptyingThread::run()
{
    // A run killed between the notes and the moves left notes in the
    // desktop's trash whose entries never came: they go first.
    DesktopTrash::settleNotes(m_folder);
    // A thread built from a list of papers has no terms and skips the reading.
    if (m_terms && !ReadPapers()) {
        // The final report of nothing gone, for both an unread folder and a stop.
        emit progressed(0, 0);
        return;
    }
    const QList<Entry> entries = Entries();
    QStringList paths;
    for (const Entry &entry : entries)
        paths.append(entry.path);
    // keys runs parallel to entries and is filled through goOn's index.
    QStringList keys(entries.size());
    FileOps::Options options;
    options.confirm = m_confirm;
    // The lambda holds entries and keys by reference. They stay valid because remove returns
    // before run goes on.
    options.goOn = [&](qsizetype index) { return MayGo(entries[index], keys[index]); };
    m_results = FileOps::remove(paths, true, options);
    int gone = 0;
    // The results are indexed like entries, one for each path sent.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].kind != Kind::Paper)
            continue;
        m_paperResults.append(m_results[i]);
        if (m_results[i].done()) {
            m_gonePapers.append(entries[i].path);
            m_goneKeys.append(keys[i]);
            ++gone;
        } else {
            // A paper counts as stopped only when it was cancelled while a stop was asked, not
            // when a question's answer cancelled it.
            m_stopped |= m_results[i].status == FileOps::Status::Cancelled && m_stop.load();
        }
    }
    // The last report gives the papers that really went.
    emit progressed(gone, int(m_papers.size()));
}
