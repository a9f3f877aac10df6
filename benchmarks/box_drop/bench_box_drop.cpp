// 1,000 papers with labels, tags, recent entries and date entries dropped
// onto another box's tab: the drop road's moves through the file
// operations and all the bookkeeping that follows them, beside `mv` of the
// same files into the same folder on the same file system.

#include "panes/CDropFile.h"
#include "panes/CDropRoad.h"
#include "panes/CDropRoadHost.h"
#include "platform/FileAttributes.h"
#include "platform/VopaSet.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CRecentSet.h"
#include "store/CTagSet.h"
#include "store/CTopic.h"
#include "store/DateIndex.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Papers moved in one drop.
constexpr int kPapers = 1000;

// The frame's side of the road: the store parts, nothing shown.
class Host : public CDropRoadHost
{
public:
    // Two boxes in one temporary folder: "Box" (id 1000, made current) holds the papers and
    // "Other" (id 1001) is the drop target. The file, recent and tag sets are all tied to the same
    // folder set.
    Host()
    {
        VopaSet::useFile(m_dir.filePath(QStringLiteral("registry.ini")));
        QDir().mkpath(from());
        QDir().mkpath(to());
        for (const auto &[name, path, id] : {std::tuple{"Box", from(), 1000}, std::tuple{"Other", to(), 1001}}) {
            CTopic box;
            box.SetName(QString::fromLatin1(name));
            box.SetPath(path);
            box.SetID(id);
            boxes.AddTopic(box);
        }
        boxes.SetCurSel(0);
        files.SetFolderSet(&boxes);
        files.LoadLabelDefs();
        recent.SetRecentBoxes(&boxes);
        tags.SetTagBoxes(&boxes);
        for (int i = 0; i < kPapers; ++i) {
            const QByteArray path = QFile::encodeName(paper(i));
            // Each paper is eight bytes, "a paper\n".
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            (void)!::write(fd, "a paper\n", 8);
            ::close(fd);
        }
    }

    QString from() const { return m_dir.filePath(QStringLiteral("Box")); }
    QString to() const { return m_dir.filePath(QStringLiteral("Other")); }
    QString paper(int i) const { return from() + QStringLiteral("/paper%1.txt").arg(i, 4, 10, QLatin1Char('0')); }
    QStringList papers() const
    {
        QStringList list;
        for (int i = 0; i < kPapers; ++i)
            list.append(paper(i));
        return list;
    }

    // Every paper back in the box, with a label, a date entry, and the
    // recent entries and tags the records hold at most.
    void Prepare()
    {
        for (int i = 0; i < kPapers; ++i) {
            const QString moved = to() + QStringLiteral("/paper%1.txt").arg(i, 4, 10, QLatin1Char('0'));
            ::rename(QFile::encodeName(moved).constData(), QFile::encodeName(paper(i)).constData());
        }
        // Reloaded so the file set sees the papers back in "Box" before labels are written.
        files.Reload(from());
        dates.Clear();
        // Held until Prepare returns, so all the settings writes below fall inside it.
        VopaSet::Batch batch;
        tags.RemoveAllTags();
        VopaSet::instance().removeSection(QStringLiteral("Recent"));
        int second = 1700000000;
        for (int i = 0; i < kPapers; ++i) {
            // Labels cycle 1 to 5: paper 0 gets 1, paper 4 gets 5 and paper 5 gets 1 again.
            files.WriteLabel(paper(i), 1 + i % 5);
            if (const std::optional<DateEntry> entry = dates.MakeDateEntry(paper(i), 0))
                dates.Add(DateIndex::DayKeyOfFile(paper(i)), *entry);
            if (i % 5 == 0) { // 200 tags, as many as the tag records hold
                // Each tag draws a later second from the clock, starting at 1700000001, so no two
                // tags share a time.
                tags.SetTagClock([&] { return QDateTime::fromSecsSinceEpoch(++second); });
                tags.AddTag(paper(i), 1000, 0);
            }
            // Only the last CRecentSet::kEntries papers get recent entries, in box 1000.
            if (i >= kPapers - CRecentSet::kEntries)
                recent.AddRecent(paper(i), 1000);
        }
    }
    // What `mv` moved goes back.
    void Restore()
    {
        for (int i = 0; i < kPapers; ++i) {
            const QString moved = to() + QStringLiteral("/paper%1.txt").arg(i, 4, 10, QLatin1Char('0'));
            ::rename(QFile::encodeName(moved).constData(), QFile::encodeName(paper(i)).constData());
        }
    }

    CFileSet &DropFileSet() override { return files; }
    CFolderSet &DropFolderSet() override { return boxes; }
    CRecentSet &DropRecentSet() override { return recent; }
    CTagSet &DropTagSet() override { return tags; }
    DateIndex &DropDateIndex() override { return dates; }
    // Acts as a plain drop from outside the program, made with the left button and carrying no
    // list papers; the frame's display hooks below do nothing.
    DragOrigin CurrentDragOrigin() override { return DragOrigin::Outside; }
    bool IsRightButtonDrag() override { return false; }
    QList<int> DraggedListPapers() override { return {}; }
    void SaveOpenPaper() override {}
    int MovePaperToBox(int, BOOL, BOOL) override { return 0; }
    void FocusPaperView() override {}
    void HighlightTray(int) override {}
    void PostDropSound() override {}
    void PostOwnListChange() override {}
    void ShowMessage(const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }

    // Declared first, so the folder exists before the sets are built and is removed after they are
    // gone.
    QTemporaryDir m_dir;
    CFolderSet boxes;
    CFileSet files;
    CRecentSet recent;
    CTagSet tags;
    // Built with the folder set, which is declared above it and so already constructed.
    DateIndex dates{boxes};
};

Host &host()
{
    static Host h;
    return h;
}

// The reset and the drop list are built with the clock paused; only Drop is timed. A new CDropRoad
// is made every iteration.
void BM_DropOnAnotherBoxsTab(benchmark::State &state)
{
    Host &h = host();
    QObject context;
    for (auto _ : state) {
        state.PauseTiming();
        h.Prepare();
        CDropFile list(&h.files);
        for (const QString &path : h.papers())
            list.AddFile(path);
        state.ResumeTiming();
        CDropRoad::Target target;
        target.folder = h.to();
        target.box = 1;
        target.recordBox = true;
        // Anything short of a full move marks the run as failed.
        if (CDropRoad(h, &context).Drop(list, target, false) != Qt::MoveAction)
            state.SkipWithError("the drop did not move everything");
    }
}

void BM_Mv(benchmark::State &state)
{
    Host &h = host();
    const QString mv = QStandardPaths::findExecutable(QStringLiteral("mv"));
    for (auto _ : state) {
        state.PauseTiming();
        h.Restore();
        QStringList args = h.papers();
        args.append(h.to());
        state.ResumeTiming();
        // One mv process gets all 1,000 paths followed by the destination folder.
        if (QProcess::execute(mv, args) != 0)
            state.SkipWithError("mv failed");
    }
}

} // namespace

// Both benchmarks run a fixed 20 iterations, each after an untimed reset of all 1,000 files.
BENCHMARK(BM_DropOnAnotherBoxsTab)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Mv)->Unit(benchmark::kMillisecond)->Iterations(20);
