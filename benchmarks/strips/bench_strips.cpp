// The strips over a box of 10,000 papers: the paper index popup's rows built
// beside a bare list of the same titles, and the expanded slider drawn
// beside a plain widget of its size painted with as many lines of text.

#include "panes/CIndexBox.h"
#include "panes/CPageSlideBox.h"
#include "panes/CStripFrame.h"
#include "platform/VopaSet.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPapers = 10000;
const QSize kExpanded(600, 500);

// A box of 10,000 papers, half text and half HTML, and the little of the
// frame that the strips ask.
class Box final : public CStripFrame
{
public:
    static Box &get()
    {
        static Box box;
        return box;
    }

    CFileSet &StripFileSet() override { return files; }
    CFolderSet &StripFolderSet() override { return boxes; }
    bool IsLinkBoxMode() override { return false; }
    void SetLinkBoxMode(bool) override {}
    int GetViewMode() override { return 2; }
    bool IsViewModeAvailable(int) override { return true; }
    bool RunCommand(UINT) override { return true; }
    void OpenPaper(int) override {}
    void OpenPath(const QString &) override {}
    void FocusPaperView() override {}
    void AddTag() override {}
    void ShowLabelDialog() override {}
    void LabelChanged(const QString &) override {}
    void SaveCurrentPaper() override {}
    void OwnFolderChange() override {}
    void ShowPaperIndex() override {}
    QPoint ColorListPoint(bool) override { return {}; }
    QFont ListFont(bool bold, bool) override
    {
        QFont font;
        font.setBold(bold);
        return font;
    }
    QFont TabFont() override { return {}; }
    QIcon PaperIcon(int) override { return m_icon; }
    void EditorColors(QColor &text, QColor &back, QColor &mark) override
    {
        text = Qt::black;
        back = Qt::white;
        mark = Qt::blue;
    }
    QRect ExpandedArea() override { return QRect(QPoint(), kExpanded); }
    bool IsEditorEnabled() override { return true; }
    void PressEditor(int) override {}
    bool ShowSlider() override { return false; }
    QString DecodeSample(const QString &, const QByteArray &bytes) override { return QString::fromUtf8(bytes); }
    Qt::KeyboardModifiers HeldModifiers() override { return Qt::AltModifier; }
    QWidget *MouseGrabber() override { return nullptr; }

    CFileSet files;
    CFolderSet boxes;

private:
    Box()
    {
        VopaSet::useFile(m_dir.filePath(QStringLiteral("registry.ini")));
        const QString folder = m_dir.filePath(QStringLiteral("box"));
        QDir().mkpath(folder);
        for (int i = 0; i < kPapers; ++i) {
            QFile file(folder + QStringLiteral("/paper %1%2").arg(i, 5, 10, QLatin1Char('0')).arg(i % 2 ? ".html" : ".txt"));
            file.open(QIODevice::WriteOnly);
            file.write("A paper of the benchmark box, with a few words of text.\n");
        }
        CTopic box;
        box.SetName(QStringLiteral("box"));
        box.SetPath(folder);
        boxes.SetCurSel(boxes.AddTopic(box));
        files.SetFolderSet(&boxes);
        files.UseLabelStreams(false);
        files.LoadLabelDefs();
        files.SetSortMode(2);
        files.Reload(folder);
        files.SetCurSel(kPapers / 2);
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::gray);
        m_icon = QIcon(pixmap);
    }

    QTemporaryDir m_dir;
    QIcon m_icon;
};

void BM_IndexPopupRows(benchmark::State &state)
{
    Box &box = Box::get();
    CIndexBox list(&box);
    for (auto _ : state) {
        list.Fill(CIndexBox::PaperTitles(box.files), box.files.GetCurSel());
        benchmark::DoNotOptimize(list.RowCount());
    }
}
BENCHMARK(BM_IndexPopupRows)->Unit(benchmark::kMillisecond);

void BM_TitleList(benchmark::State &state)
{
    Box &box = Box::get();
    for (auto _ : state) {
        QStringList titles;
        for (int i = 0; i < kPapers; ++i)
            titles.append(box.files.GetPaperTitle(i, TRUE));
        benchmark::DoNotOptimize(titles);
    }
}
BENCHMARK(BM_TitleList)->Unit(benchmark::kMillisecond);

void BM_SliderExpanded(benchmark::State &state)
{
    Box &box = Box::get();
    CPageSlideBox slider(&box);
    slider.resize(CPageSlideBox::kWidth, kExpanded.height());
    slider.Slide(CPageSlideBox::Next, false, nullptr);
    QPixmap target(kExpanded);
    for (auto _ : state) {
        slider.render(&target);
        benchmark::DoNotOptimize(target);
    }
}
BENCHMARK(BM_SliderExpanded)->Unit(benchmark::kMillisecond);

// As many lines of text as the expanded slider shows, on a plain widget.
class Lines : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        const int line = painter.fontMetrics().height() + 4;
        for (int y = 2; y + line < height(); y += line)
            painter.drawText(40, y + line, QStringLiteral("%1. paper of the benchmark box").arg(y));
    }
};

void BM_PlainLines(benchmark::State &state)
{
    Lines lines;
    lines.resize(kExpanded);
    QPixmap target(kExpanded);
    for (auto _ : state) {
        lines.render(&target);
        benchmark::DoNotOptimize(target);
    }
}
BENCHMARK(BM_PlainLines)->Unit(benchmark::kMillisecond);

} // namespace
