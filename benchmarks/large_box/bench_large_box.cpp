// A box of 100,000 papers (text in Shift_JIS, UTF-8 and EUC-JP under
// Japanese headings, and captured pages with their "<name>.files" folders)
// in the main window: the switch to it, each sort order and the move of
// 1,000 of its papers to another box, beside what the same work costs
// without the program: a listing of the folder (`ls -f`), a listing with
// each entry's status, a std::sort of 100,000 rows and `mv` of the 1,000
// files. The switch and the move are timed twice: until the window answers
// again and until the list is whole.
//
// The box is made once in LARGE_BOX (a folder of the caller's, kept for the
// next run), else in a temporary folder.

#include "app/boxes/BoxSwitch.h"
#include "app/boxes/ListCommands.h"
#include "app/frame/CMainFrame.h"
#include "common/FileTime.h"
#include "panes/CDropFile.h"
#include "panes/CDropRoad.h"
#include "platform/FileAttributes.h"
#include "platform/VopaSet.h"
#include "store/CFileSet.h"
#include "store/CTopic.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr int kPapers = 100000;
constexpr int kMoved = 1000;
const char *const kWords[] = {"会議", "メモ", "買い物", "旅行", "日記", "レシピ", "読書", "仕事", "予定", "写真",
                              "ニュース", "天気", "料理", "東京", "大阪", "ｶﾀｶﾅ", "ひらがな", "Report", "notes", "ﾃｽﾄ"};

QByteArray encoded(const QString &text, const char *code)
{
    QStringEncoder encoder(code);
    return encoder.encode(text);
}

// The papers of the box, made once: every fiftieth a captured page with its
// folder of pictures, the others text in one of three codes. Creation times
// spread over three years, last writes within a month after each.
void makeBox(const QString &folder)
{
    const QString marker = folder + QStringLiteral("/.vopa-bench-box");
    if (QFile::exists(marker))
        return;
    QDir().mkpath(folder);
    std::mt19937 random(7);
    const auto word = [&] { return QString::fromUtf8(kWords[random() % std::size(kWords)]); };
    const char *const codes[] = {"Shift_JIS", "UTF-8", "EUC-JP"};
    const qint64 first = 1600000000;
    for (int i = 0; i < kPapers; ++i) {
        const QString title = word() + word() + QString::number(i).rightJustified(5, QLatin1Char('0'));
        QByteArray bytes;
        QString name;
        if (i % 50 == 0) {
            name = title + QStringLiteral(".html");
            bytes = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1</title></head><body><p>%1</p>"
                                   "<img src=\"%1.files/a.png\"></body></html>")
                        .arg(title)
                        .toUtf8();
            QDir().mkpath(folder + QLatin1Char('/') + title + QStringLiteral(".files"));
            QFile picture(folder + QLatin1Char('/') + title + QStringLiteral(".files/a.png"));
            if (picture.open(QIODevice::WriteOnly))
                picture.write("\x89PNG");
        } else {
            name = title + QStringLiteral(".txt");
            bytes = encoded(title + QStringLiteral("\r\n") + word() + QStringLiteral("の本文です。\r\n"), codes[i % 3]);
        }
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            std::abort();
        (void)!::write(fd, bytes.constData(), size_t(bytes.size()));
        const qint64 created = first + qint64(random() % (3 * 365 * 86400));
        const FILETIME utc = FileTime::fromUnixNanoseconds(created * 1000000000LL);
        unsigned char value[8];
        qToLittleEndian<quint64>(utc.value(), value);
        ::fsetxattr(fd, FileAttributes::kCreationTime, value, sizeof value, 0);
        const struct timespec written[2] = {{created, 0}, {created + qint64(random() % (30 * 86400)), 0}};
        ::futimens(fd, written);
        ::close(fd);
    }
    QFile done(marker);
    done.open(QIODevice::WriteOnly);
}

// The main window over three boxes: the large one, a small one and the
// trash box, the small one shown first.
class Window
{
public:
    static Window &get()
    {
        if (!s_window)
            s_window = new Window;
        return *s_window;
    }
    // The window goes before the application object.
    static void release()
    {
        delete s_window;
        s_window = nullptr;
    }

    CMainFrame &frame() { return *m_frame; }
    QString large() const { return m_large; }
    QString small() const { return m_dir.filePath(QStringLiteral("small")); }

    // Lets the window work until done holds.
    static void runUntil(const std::function<bool()> &done)
    {
        const QDeadlineTimer deadline(120000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    void showSmall()
    {
        m_frame->SelectBox(1, 0, 1, 1, 1);
        runUntil([this] { return !m_frame->Boxes().ReadsBehind(); });
    }

    void showLarge()
    {
        m_frame->SelectBox(0, 0, 1, 1, 1);
        runUntil([this] { return !m_frame->Boxes().ReadsBehind(); });
    }

    // The papers of the large box that the move takes, by their names.
    QStringList movedNames() const
    {
        QStringList names = QDir(m_large).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
        QStringList picked;
        for (qsizetype i = 0; i < names.size() && picked.size() < kMoved; i += names.size() / kMoved)
            picked.append(names[i]);
        return picked;
    }

    // What a move took goes back.
    void putBack()
    {
        for (const QString &name : QDir(small()).entryList(QDir::Files))
            ::rename(QFile::encodeName(small() + QLatin1Char('/') + name).constData(),
                     QFile::encodeName(m_large + QLatin1Char('/') + name).constData());
    }

private:
    Window()
    {
        const QByteArray chosen = qgetenv("LARGE_BOX");
        m_large = chosen.isEmpty() ? m_dir.filePath(QStringLiteral("large")) : QString::fromLocal8Bit(chosen);
        makeBox(m_large);
        QDir().mkpath(small());
        VopaSet::useFile(m_dir.filePath(QStringLiteral("registry.ini")));
        __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
        __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("StayTask"), 0);
        m_frame = std::make_unique<CMainFrame>();
        const std::tuple<const char *, QString, int> boxes[] = {
            {"大きな箱", m_large, CTopic::Ordinary},
            {"小箱", small(), CTopic::Ordinary},
            {"ゴミ箱", m_dir.filePath(QStringLiteral("trash")), CTopic::Trash}};
        for (const auto &[name, path, type] : boxes) {
            CTopic topic;
            topic.SetName(QString::fromUtf8(name));
            topic.SetPath(path);
            topic.SetType(type);
            m_frame->AddTopic(topic);
        }
        m_frame->SaveTopics();
        m_frame->Create();
        m_frame->show();
        showSmall();
    }

    static inline Window *s_window = nullptr;
    QTemporaryDir m_dir;
    QString m_large;
    std::unique_ptr<CMainFrame> m_frame;
};

// ---- the anchors ----------------------------------------------------------------

// `ls -f`: the names as the folder holds them.
void BM_ListNames(benchmark::State &state)
{
    const QByteArray folder = QFile::encodeName(Window::get().large());
    for (auto _ : state) {
        DIR *dir = ::opendir(folder.constData());
        int names = 0;
        while (::readdir(dir))
            ++names;
        ::closedir(dir);
        benchmark::DoNotOptimize(names);
    }
}

// The same with each entry's status, as a listing with details reads it.
void BM_ListNamesAndStatus(benchmark::State &state)
{
    const QByteArray folder = QFile::encodeName(Window::get().large());
    for (auto _ : state) {
        DIR *dir = ::opendir(folder.constData());
        const int fd = ::dirfd(dir);
        qint64 bytes = 0;
        while (const struct dirent *e = ::readdir(dir)) {
            struct statx sx;
            if (::statx(fd, e->d_name, 0, STATX_TYPE | STATX_MTIME | STATX_SIZE | STATX_BTIME, &sx) == 0)
                bytes += qint64(sx.stx_size);
        }
        ::closedir(dir);
        benchmark::DoNotOptimize(bytes);
    }
}

// A std::sort of the box's 100,000 rows by their last write.
void BM_StdSortOfRows(benchmark::State &state)
{
    Window &window = Window::get();
    window.showLarge();
    const QList<FILEDATA> rows = window.frame().GetPapers();
    window.showSmall();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<FILEDATA> sorted(rows.cbegin(), rows.cend());
        std::shuffle(sorted.begin(), sorted.end(), std::mt19937(3));
        state.ResumeTiming();
        std::sort(sorted.begin(), sorted.end(),
                  [](const FILEDATA &a, const FILEDATA &b) { return a.lastWrite.value() > b.lastWrite.value(); });
        benchmark::DoNotOptimize(sorted.data());
    }
}

// `mv` of the 1,000 papers into the small box's folder.
void BM_Mv1000(benchmark::State &state)
{
    Window &window = Window::get();
    const QString mv = QStandardPaths::findExecutable(QStringLiteral("mv"));
    const QStringList names = window.movedNames();
    for (auto _ : state) {
        QStringList arguments;
        for (const QString &name : names)
            arguments.append(window.large() + QLatin1Char('/') + name);
        arguments.append(window.small());
        if (QProcess::execute(mv, arguments) != 0)
            state.SkipWithError("mv failed");
        state.PauseTiming();
        window.putBack();
        state.ResumeTiming();
    }
}

// ---- the window -----------------------------------------------------------------

// Shift+F2 to the large box from the small one: arg 0 until the window
// answers again (the switch's call returns), 1 until the list is whole.
void BM_Switch(benchmark::State &state)
{
    Window &window = Window::get();
    for (auto _ : state) {
        window.showSmall();
        QElapsedTimer clock;
        clock.start();
        window.frame().SelectBox(0, 0, 1, 1, 1);
        const qint64 answered = clock.nsecsElapsed();
        Window::runUntil([&] { return !window.frame().Boxes().ReadsBehind(); });
        state.SetIterationTime(double(state.range(0) == 0 ? answered : clock.nsecsElapsed()) / 1e9);
        if (window.frame().GetPaperCount() < kPapers)
            state.SkipWithError("the list is not whole");
    }
}

// Each sort order of the large box, from the one before it in the cycle.
void BM_Sort(benchmark::State &state)
{
    Window &window = Window::get();
    window.showLarge();
    const int mode = int(state.range(0));
    for (auto _ : state) {
        window.frame().ListActions().SetSortMode((mode + 2) % 3);
        QElapsedTimer clock;
        clock.start();
        window.frame().ListActions().SetSortMode(mode);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    window.frame().ListActions().SetSortMode(0);
}

// 1,000 papers of the large box dropped on the small box's tab: arg 0
// until the window answers again (the drop returns), 1 until the large
// box's list is whole again.
void BM_Move1000(benchmark::State &state)
{
    Window &window = Window::get();
    const QStringList names = window.movedNames();
    for (auto _ : state) {
        window.putBack();
        window.showLarge();
        CDropFile list(&window.frame());
        for (const QString &name : names)
            list.AddFile(window.large() + QLatin1Char('/') + name);
        CDropRoad::Target target;
        target.folder = window.small();
        target.box = 1;
        target.recordBox = true;
        const int before = window.frame().Boxes().RescanCount();
        QElapsedTimer clock;
        clock.start();
        CDropRoad(window.frame().Drops(), &window.frame()).Drop(list, target, false);
        const qint64 answered = clock.nsecsElapsed();
        Window::runUntil([&] {
            return window.frame().Boxes().RescanCount() > before && !window.frame().Boxes().ReadsBehind();
        });
        state.SetIterationTime(double(state.range(0) == 0 ? answered : clock.nsecsElapsed()) / 1e9);
        if (window.frame().GetPaperCount() != kPapers - kMoved)
            state.SkipWithError("the move did not take 1,000 papers out of the list");
    }
    window.putBack();
}

} // namespace

BENCHMARK(BM_ListNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListNamesAndStatus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSortOfRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mv1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Switch)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
// Sort modes: 0 the manual order, 1 last write, 2 heading.
BENCHMARK(BM_Sort)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Move1000)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A home of its own, so that the window's settings, caches and records
// never touch the user's.
int main(int argc, char **argv)
{
    QByteArray home = QByteArray(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/vopa-bench-XXXXXX";
    if (!::mkdtemp(home.data()))
        return 1;
    for (const auto &[variable, folder] : {std::pair{"HOME", ""}, std::pair{"XDG_CONFIG_HOME", "/.config"},
                                           std::pair{"XDG_DATA_HOME", "/.local/share"},
                                           std::pair{"XDG_CACHE_HOME", "/.cache"}, std::pair{"XDG_RUNTIME_DIR", "/run"}}) {
        const QByteArray path = home + folder;
        QDir().mkpath(QString::fromLocal8Bit(path));
        ::chmod(path.constData(), 0700);
        ::setenv(variable, path.constData(), 1);
    }
    ::unsetenv("XDG_DOCUMENTS_DIR");
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + home + "/no-bus").constData(), 1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Window::release();
    QDir(QString::fromLocal8Bit(home)).removeRecursively();
    return 0;
}
