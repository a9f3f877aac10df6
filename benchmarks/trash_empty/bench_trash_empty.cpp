// The trash box of 20,000 papers emptied: the worker that sends them to
// the desktop's trash (their notes made durable, the labels of what went
// forgotten after), beside `gio trash` of the same files into the same
// trash. Both run in a home of the benchmark's own, so the desktop's trash
// they fill is its own; it is emptied and the papers made anew between
// runs, outside the time.

#include "platform/DesktopTrash.h"
#include "platform/KeyedLabel.h"
#include "platform/VopaSet.h"
#include "store/TrashEmptyingThread.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kPapers = 20000;

// The benchmark's home, its trash box and the papers in it.
class Home
{
public:
    static Home &get()
    {
        static Home home;
        return home;
    }

    QString box() const { return m_dir.filePath(QStringLiteral("Vopa Data/ゴミ箱")); }
    const QStringList &papers() const { return m_papers; }

    // The papers in the trash box again, the desktop's trash empty.
    bool Refill()
    {
        // What the last run trashed is put aside whole, not deleted: on a
        // busy disk the unlinks of 20,000 files would take a minute.
        const QString aside = m_dir.filePath(QStringLiteral("aside/%1").arg(m_runs++));
        QDir().mkpath(aside);
        QDir().rename(DesktopTrash::homeTrash(), aside + QStringLiteral("/Trash"));
        QDir().rename(box(), aside + QStringLiteral("/box"));
        QDir().mkpath(box());
        for (const QString &paper : m_papers) {
            const int fd = ::open(QFile::encodeName(paper).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0)
                return false;
            const QByteArray text = "ゴミ箱の紙です。\n";
            (void)!::write(fd, text.constData(), size_t(text.size()));
            ::close(fd);
        }
        // Settled on the disk, as papers long in a box are, so that neither
        // side syncs what this wrote.
        ::sync();
        return true;
    }

private:
    Home()
    {
        // Before anything asks where the home is: this process and gio
        // use the benchmark's own.
        qputenv("HOME", QFile::encodeName(m_dir.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral(".local/share"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral(".config"))));
        VopaSet::useFile(m_dir.filePath(QStringLiteral("registry.ini")));
        for (int i = 0; i < kPapers; ++i)
            m_papers.append(box() + QStringLiteral("/紙%1.txt").arg(i, 5, 10, QLatin1Char('0')));
    }

    QTemporaryDir m_dir;
    QStringList m_papers;
    int m_runs = 0;
};

// Runs empty (the papers in the trash box, the desktop's trash empty) on
// each run of state, timing only empty; empty answers whether every paper
// went.
void Timed(benchmark::State &state, const std::function<bool(const Home &home)> &empty)
{
    Home &home = Home::get();
    for (auto _ : state) {
        state.PauseTiming();
        if (!home.Refill())
            state.SkipWithError("the papers could not be made");
        state.ResumeTiming();
        if (!empty(home))
            state.SkipWithError("not every paper went");
    }
    state.SetItemsProcessed(state.iterations() * kPapers);
}

// The trash box's emptying: the worker, then the labels of what went.
void Emptying(benchmark::State &state)
{
    Timed(state, [](const Home &home) {
        TrashEmptyingThread thread(home.box(), home.papers(), {});
        thread.start();
        thread.wait();
        const VopaSet::Batch batch;
        for (const QString &key : thread.GoneLabelKeys())
            KeyedLabel::Forget(key);
        return thread.GonePapers().size() == kPapers;
    });
}

// gio trash of the same papers, one run of it.
void GioTrash(benchmark::State &state)
{
    Timed(state, [](const Home &home) {
        QProcess gio;
        gio.start(QStringLiteral("gio"), QStringList{QStringLiteral("trash"), QStringLiteral("--")} + home.papers());
        return gio.waitForFinished(-1) && gio.exitCode() == 0 && QDir(home.box()).entryList(QDir::Files).isEmpty();
    });
}

} // namespace

BENCHMARK(Emptying)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(GioTrash)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
