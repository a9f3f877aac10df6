/*
 * Support for strip pane tests: a mouse-move helper, a hand-driven clock that replaces pane
 * timers, and a fake strip frame over a real store. FakeClock hands out Timers through MakeTimers
 * and keeps a raw pointer to each, so every Timers it made must stay alive while the clock
 * advances. Advance fires due timers one at a time in time order, rescheduling each by its period
 * before it fires. FakeStripFrame sets up a current box over a papers folder plus a second box of
 * type 1, and keeps the file set in name order. It records the strip's requests, and OpenPaper and
 * SetLinkBoxMode also change what later calls read.
 */
#pragma once

#include "panes/CStripFrame.h"
#include "panes/PaneTimers.h"
#include "platform/VopaSet.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

// The pointer moved over widget with the left button held, as the window
// system reports it.
inline void moveTo(QWidget *widget, QPoint at)
{
    // The button that changed is NoButton and the held buttons are LeftButton, which describes a
    // drag move. The global position is mapped from the widget.
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    // Delivered at once without the event queue, so the widget has handled the move when moveTo
    // returns.
    QApplication::sendEvent(widget, &move);
}

// A clock the test moves by hand: the panes' timers tick when it passes
// their next due time, in the order they fall due.
class FakeClock
{
public:
    class Timers final : public PaneTimers
    {
    public:
        explicit Timers(FakeClock &clock) : m_clock(clock) {}
        // Starting an id that is already running replaces its schedule. The first tick falls ms
        // after the clock's current time, and later ticks follow every ms.
        void Start(int id, int ms) override { m_due[id] = {m_clock.now + ms, ms}; }
        // Stopping an id that is not running does nothing.
        void Stop(int id) override { m_due.erase(id); }
        bool IsRunning(int id) const override { return m_due.count(id) != 0; }

    private:
        friend class FakeClock;
        FakeClock &m_clock;
        std::map<int, std::pair<qint64, int>> m_due; // id -> next tick, period
    };

    std::unique_ptr<PaneTimers> MakeTimers()
    {
        auto timers = std::make_unique<Timers>(*this);
        // The clock keeps only a raw pointer, and ownership passes to the caller.
        m_timers.push_back(timers.get());
        return timers;
    }

    // Moves time on by ms, ticking every timer that falls due on the way.
    void Advance(qint64 ms)
    {
        // end is fixed up front. A timer started during a tick still fires within this call if it
        // falls due by end.
        const qint64 end = now + ms;
        for (;;) {
            Timers *next = nullptr;
            int nextId = 0;
            // Using end + 1 as the bound lets a timer due exactly at end fire.
            qint64 nextDue = end + 1;
            for (Timers *timers : m_timers) {
                for (const auto &[id, due] : timers->m_due) {
                    // Strict < keeps the first timer found on a tie: the lower id within one
                    // Timers, then Timers in creation order.
                    if (due.first < nextDue) {
                        next = timers;
                        nextId = id;
                        nextDue = due.first;
                    }
                }
            }
            if (!next)
                break;
            // now moves to the due time before the tick, so a timer started inside the tick counts
            // from there.
            now = nextDue;
            auto &due = next->m_due[nextId];
            // Rescheduled before the tick fires. For example, Start(7, 100) at 0 followed by
            // Advance(250) fires at 100 and 200, leaves the next tick due at 300, and ends with
            // now at 250.
            due.first += due.second;
            next->Fire(nextId);
        }
        // Time always ends at end, even when the last tick fell earlier.
        now = end;
    }

    qint64 now = 0;

private:
    std::vector<Timers *> m_timers;
};

// A frame with a real store over a temporary box folder, recording what the
// strips ask of it.
class FakeStripFrame : public CStripFrame
{
public:
    FakeStripFrame()
    {
        // Each frame uses its own settings file in its temporary folder.
        VopaSet::useFile(dir.filePath(QStringLiteral("registry.ini")));
        CTopic box;
        box.SetName(QStringLiteral("box"));
        box.SetPath(Folder());
        boxes.SetCurSel(boxes.AddTopic(box));
        CTopic trash;
        trash.SetName(QStringLiteral("ゴミ箱"));
        // This box's folder is not created here; only the papers folder is made, by AddPapers or
        // Scan.
        trash.SetPath(dir.filePath(QStringLiteral("trash")));
        trash.SetType(1);
        boxes.AddTopic(trash);
        files.SetFolderSet(&boxes);
        files.SetSortMode(2); // by heading: the list is in name order
        files.UseLabelStreams(false);
        files.LoadLabelDefs();
    }

    // Papers sit in a subfolder, so registry.ini and the trash folder are not scanned as papers.
    QString Folder() const { return dir.filePath(QStringLiteral("papers")); }
    QString PathOf(const QString &name) const { return Folder() + QLatin1Char('/') + name; }
    // Papers "<n>.txt" 0 .. count - 1 (file names sort as numbers do not,
    // so they are padded), read into the list.
    void AddPapers(int count, const QByteArray &text = "text")
    {
        QDir().mkpath(Folder());
        for (int i = 0; i < count; ++i) {
            // Names are padded to three digits, so 7 becomes "007.txt" and name order matches
            // number order up to 999.
            QFile file(PathOf(QStringLiteral("%1.txt").arg(i, 3, 10, QLatin1Char('0'))));
            // A failed ASSERT only leaves this helper, which also skips the Scan below.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The file closes at the end of each iteration, before Scan reads the folder.
            file.write(text);
        }
        Scan();
    }
    void Scan()
    {
        // Creates the folder first, so Reload finds it even when no paper was written.
        QDir().mkpath(Folder());
        files.Reload(Folder());
    }

    CFileSet &StripFileSet() override { return files; }
    CFolderSet &StripFolderSet() override { return boxes; }
    bool IsLinkBoxMode() override { return linkBox; }
    void SetLinkBoxMode(bool on) override { linkBox = on; }
    int GetViewMode() override { return viewMode; }
    // Every mode is available except the one stored in unavailableMode.
    bool IsViewModeAvailable(int mode) override { return mode != unavailableMode; }
    bool RunCommand(UINT id) override
    {
        commands.append(id);
        return true;
    }
    // Also makes index the file set's current paper, so later reads see it as open.
    void OpenPaper(int index) override
    {
        opened.append(index);
        files.SetCurSel(index);
    }
    void OpenPath(const QString &path) override { openedPaths.append(path); }
    void FocusPaperView() override { ++focused; }
    void AddTag() override { ++tags; }
    void ShowLabelDialog() override { ++labelDialogs; }
    void LabelChanged(const QString &path) override { labelChanges.append(path); }
    void SaveCurrentPaper() override {}
    void OwnFolderChange() override {}
    void ShowPaperIndex() override { ++indexShown; }
    QPoint ColorListPoint(bool background) override { return background ? QPoint(206, 25) : QPoint(175, 25); }
    QFont ListFont(bool bold, bool) override
    {
        QFont font;
        font.setBold(bold);
        return font;
    }
    QFont TabFont() override { return QFont(); }
    QIcon PaperIcon(int) override
    {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::gray);
        return QIcon(pixmap);
    }
    void EditorColors(QColor &text, QColor &back, QColor &mark) override
    {
        text = Qt::black;
        back = Qt::white;
        mark = Qt::blue;
    }
    QRect ExpandedArea() override { return QRect(0, 0, 400, 300); }
    bool IsEditorEnabled() override { return true; }
    void PressEditor(int y) override { editorPresses.append(y); }
    bool ShowSlider() override { return showSlider; }
    QString DecodeSample(const QString &, const QByteArray &bytes) override { return QString::fromUtf8(bytes); }
    Qt::KeyboardModifiers HeldModifiers() override { return modifiers; }
    // Falls back to Qt's real mouse grabber when the test has set none.
    QWidget *MouseGrabber() override { return grabber ? grabber : QWidget::mouseGrabber(); }

    QTemporaryDir dir;
    CFileSet files;
    CFolderSet boxes;
    bool linkBox = false;
    int viewMode = 2;
    int unavailableMode = -1;
    bool showSlider = false;
    Qt::KeyboardModifiers modifiers;
    // Stands in for the widget that holds the mouse, when set.
    QWidget *grabber = nullptr;

    QList<UINT> commands;
    QList<int> opened;
    QStringList openedPaths;
    int focused = 0;
    int tags = 0;
    int labelDialogs = 0;
    QStringList labelChanges;
    int indexShown = 0;
    QList<int> editorPresses;
};
