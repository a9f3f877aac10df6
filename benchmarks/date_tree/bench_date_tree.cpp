// Building the date tree from a date index of 50,000 entries over three
// years, beside sorting the same 50,000 day keys alone: the day rows with
// their labels, weeks and counts and the paper rows of every shown day,
// for the usual term (Option/HistoryDate 40) and for every day of the index.

#include "panes/CBinderTreeFrame.h"
#include "panes/CBinderTreeModel.h"
#include "platform/VopaSet.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"
#include "store/DateIndex.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

constexpr int kEntries = 50000;
constexpr int kDays = 3 * 365 + 1;
const QDateTime kNow(QDate(2024, 12, 31), QTime(18, 0));

// The index and the frame the tree reads it through, made once.
class Index final : public CBinderTreeFrame
{
public:
    static Index &get()
    {
        static Index index;
        return index;
    }

    const DateIndex &TreeDateIndex() override { return m_index; }
    int TreePaperLabel(const QString &) override { return 0; }
    LABELDATA TreeLabelData(int) override { return {}; }
    void OpenDatePaper(const QString &) override {}

    const std::vector<QString> &keys() const { return m_keys; }
    void setHistory(int days) { __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("HistoryDate"), days); }

private:
    Index()
    {
        VopaSet::useFile(m_dir.filePath(QStringLiteral("registry.ini")));
        for (int id = 1000; id < 1005; ++id) {
            CTopic box;
            box.SetName(QStringLiteral("箱%1").arg(id));
            box.SetPath(QStringLiteral("/data/箱%1").arg(id));
            box.SetID(id);
            m_boxes.AddTopic(box);
        }
        const char *exts[] = {".txt", ".html", ".mht", ".pdf", ".jpg", ".exe", ""};
        std::mt19937 random(7);
        for (int i = 0; i < kEntries; ++i) {
            DateEntry entry;
            const QDate day = kNow.date().addDays(-int(random() % kDays));
            entry.time = QStringLiteral("%1").arg(random() % 240000, 6, 10, QLatin1Char('0'));
            entry.seconds = qint32(random());
            entry.size = qint32(random() % 100000);
            entry.boxId = 1000 + int(random() % 5);
            entry.path = QStringLiteral("sub%1/紙 %2%3").arg(random() % 10).arg(i).arg(QLatin1String(exts[random() % 7]));
            const QString key = DateIndex::DayKey(QDateTime(day, QTime(12, 0)));
            m_index.Add(key, entry);
            m_keys.push_back(key);
        }
    }

    QTemporaryDir m_dir;
    CFolderSet m_boxes;
    DateIndex m_index{m_boxes};
    std::vector<QString> m_keys; // in the order the entries came
};

void buildTree(benchmark::State &state, int history)
{
    Index &index = Index::get();
    index.setHistory(history);
    CBinderTreeModel model(&index);
    for (auto _ : state) {
        model.Rebuild(0, kNow);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["days"] = model.rowCount();
}

void BM_BuildDateTreeUsualTerm(benchmark::State &state)
{
    buildTree(state, 40);
}

void BM_BuildDateTreeEveryDay(benchmark::State &state)
{
    buildTree(state, kDays + 1);
}

void BM_SortDayKeys(benchmark::State &state)
{
    const std::vector<QString> &keys = Index::get().keys();
    for (auto _ : state) {
        std::vector<QString> sorted = keys;
        std::sort(sorted.begin(), sorted.end());
        benchmark::DoNotOptimize(sorted.data());
    }
}

BENCHMARK(BM_SortDayKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildDateTreeUsualTerm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildDateTreeEveryDay)->Unit(benchmark::kMillisecond);

} // namespace
