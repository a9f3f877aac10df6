// The folder scan of a box of 10,000 labelled papers with an order file,
// beside a bare walk of the same folder (readdir, statx and the label
// attribute of each entry): what the scan adds to what it must read anyway.

#include "common/FileTime.h"
#include "platform/FileAttributes.h"
#include "platform/VopaSet.h"
#include "store/CFileSet.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr int kPapers = 10000;

// One box folder for all runs, made on first use.
class Box
{
public:
    static Box &get()
    {
        static Box box;
        return box;
    }

    QString folder() const { return m_dir.filePath(QStringLiteral("box")); }

private:
    Box()
    {
        VopaSet::useFile(m_dir.filePath(QStringLiteral("registry.ini")));
        QDir().mkpath(folder());
        const QByteArray prefix = QFile::encodeName(folder()) + '/';
        const FILETIME first = FileTime::fromDateTime(QDateTime(QDate(2020, 1, 1), QTime(9, 0)));
        QList<quint64> keys;
        for (int i = 0; i < kPapers; ++i) {
            const QByteArray path = prefix + QByteArray("paper") + QByteArray::number(i).rightJustified(5, '0') + ".txt";
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const QByteArray text = "A paper of the benchmark box.\n";
            (void)!::write(fd, text.constData(), size_t(text.size()));
            const FILETIME created = FILETIME::fromValue(first.value() + std::uint64_t(i) * 10000000ULL * 61);
            unsigned char bytes[8];
            qToLittleEndian<quint64>(created.value(), bytes);
            ::fsetxattr(fd, FileAttributes::kCreationTime, bytes, sizeof bytes, 0);
            const QByteArray label = QByteArray::number(i % 6);
            ::fsetxattr(fd, FileAttributes::kLabel, label.constData(), size_t(label.size()), 0);
            ::close(fd);
            keys.append(CFileSet::OrderKey(FileTime::toLocal(created)));
        }
        // The user's own order: any order but the scan's.
        std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
        QByteArray order(8 + 8 * keys.size(), '\0');
        qToLittleEndian<qint32>(170, order.data());
        qToLittleEndian<qint32>(qint32(keys.size()), order.data() + 4);
        for (int i = 0; i < keys.size(); ++i) {
            qToLittleEndian<quint32>(quint32(keys[i]), order.data() + 8 + 8 * i);
            qToLittleEndian<quint32>(quint32(keys[i] >> 32), order.data() + 12 + 8 * i);
        }
        QFile file(folder() + QStringLiteral("/Arrange.ini"));
        file.open(QIODevice::WriteOnly);
        file.write(order);
    }

    QTemporaryDir m_dir;
};

void BareWalk(benchmark::State &state)
{
    const QByteArray folder = QFile::encodeName(Box::get().folder());
    for (auto _ : state) {
        DIR *dir = ::opendir(folder.constData());
        const int fd = ::dirfd(dir);
        int labelled = 0;
        while (const struct dirent *e = ::readdir(dir)) {
            struct statx sx;
            if (::statx(fd, e->d_name, 0, STATX_TYPE | STATX_MTIME | STATX_SIZE | STATX_BTIME, &sx) != 0)
                continue;
            const QByteArray path = folder + '/' + e->d_name;
            char label[16];
            if (::getxattr(path.constData(), FileAttributes::kLabel, label, sizeof label) > 0)
                ++labelled;
        }
        ::closedir(dir);
        benchmark::DoNotOptimize(labelled);
    }
    state.SetItemsProcessed(state.iterations() * kPapers);
}

void Scan(benchmark::State &state)
{
    const QString folder = Box::get().folder();
    CFileSet files;
    files.SetSortMode(int(state.range(0)));
    for (auto _ : state) {
        if (files.Reload(folder) != 1 || files.GetPaperCount() != kPapers)
            state.SkipWithError("the scan did not list the box");
    }
    state.SetItemsProcessed(state.iterations() * kPapers);
}

} // namespace

BENCHMARK(BareWalk)->Unit(benchmark::kMillisecond);
// Sort modes: 0 the manual order of "Arrange.ini", 1 last write, 2 title.
BENCHMARK(Scan)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
