// A level of the box menu with 2,000 sub-folders, read as the menu reads
// it when the level opens (links left, hidden and companion folders
// skipped, names in byte order), beside a bare readdir of the same folder.
// Whether each of them goes deeper, which the menu learns afterwards, is
// measured apart.

#include "panes/CListMenu.h"
#include "platform/FolderLevel.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <dirent.h>

namespace {

constexpr int kFolders = 2000;

const QString &folder()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString level = dir.filePath(QStringLiteral("box"));
        for (int i = 0; i < kFolders; ++i)
            QDir().mkpath(level + QStringLiteral("/folder%1").arg(i, 4, 10, QLatin1Char('0')));
        return level;
    }();
    return path;
}

void BM_BareReaddir(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(folder());
    for (auto _ : state) {
        DIR *dir = ::opendir(path.constData());
        int count = 0;
        while (const struct dirent *entry = ::readdir(dir))
            count += entry->d_name[0] != '.';
        ::closedir(dir);
        benchmark::DoNotOptimize(count);
    }
}

void BM_MenuLevel(benchmark::State &state)
{
    for (auto _ : state) {
        QList<FolderLevel::Entry> entries;
        FolderLevel::Read(folder(), entries);
        if (entries.size() != kFolders)
            state.SkipWithError("not every folder was listed");
    }
}

// The whole opening as the menu does it: the worker thread reads the level
// and the menu builds its items from the report.
void BM_MenuOpensLevelOnItsWorker(benchmark::State &state)
{
    CListMenu menu;
    QEventLoop loop;
    QObject::connect(&menu, &CListMenu::rootRead, &loop, &QEventLoop::quit);
    for (auto _ : state) {
        if (menu.SetRootFolder(folder()) != -1) {
            state.SkipWithError("the level was not read on the worker");
            break;
        }
        loop.exec();
        if (menu.GetChildren().size() != size_t(kFolders))
            state.SkipWithError("not every folder was listed");
    }
}

void BM_WhetherEachGoesDeeper(benchmark::State &state)
{
    QList<FolderLevel::Entry> entries;
    FolderLevel::Read(folder(), entries);
    for (auto _ : state)
        FolderLevel::Probe(folder(), entries);
}

} // namespace

BENCHMARK(BM_BareReaddir)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuLevel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuOpensLevelOnItsWorker)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WhetherEachGoesDeeper)->Unit(benchmark::kMicrosecond);
