#include "common/Names.h"
#include "tests/dadided/ChromiumDragSource.h"
#include "tests/dadided/StationProcessFixture.h"
#include "tests/support/TestChild.h"
#include "tests/support/WindowManager.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QTest>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

// A link dragged as Chromium drags it, on the display the test gives: it
// takes the drag's selection, says "began", then reads its lines: "move x y"
// (the pointer there: "at <window> <accepted>"), "drop" ("dropped <1|0>"),
// "end". Between them it keeps its window cache up to date.
VOPA_TEST_CHILD(chromiumLinkDrag)
{
    ChromiumDragSource source;
    if (!source.IsConnected())
        return TestChild::fail(QStringLiteral("no display"));
    if (!source.Begin())
        return TestChild::fail(QStringLiteral("the drag's selection could not be taken"));
    const auto say = [](const QByteArray &line) {
        std::fputs(line.constData(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
    say("began");
    QByteArray input;
    while (true) {
        // What the X server tells is taken in as it comes, as a browser's
        // event loop does.
        source.Pump(0);
        pollfd fds[] = {{STDIN_FILENO, POLLIN, 0}, {source.FileDescriptor(), POLLIN, 0}};
        if (poll(fds, 2, 5) <= 0 || !(fds[0].revents & (POLLIN | POLLHUP)))
            continue;
        char buffer[256];
        const ssize_t read = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (read <= 0)
            return 0;
        input.append(buffer, read);
        for (qsizetype end; (end = input.indexOf('\n')) >= 0;) {
            const QList<QByteArray> words = input.left(end).split(' ');
            input.remove(0, end + 1);
            if (words.value(0) == "move") {
                const xcb_window_t at = source.MoveTo(QPoint(words.value(1).toInt(), words.value(2).toInt()));
                source.Pump(300);
                say("at " + QByteArray::number(at) + ' ' + QByteArray::number(source.Accepted()));
            } else if (words.value(0) == "drop") {
                say("dropped " + QByteArray::number(source.Drop(10000)));
            } else if (words.value(0) == "end") {
                return 0;
            }
        }
    }
}

namespace {

class DropWindowDragTest : public StationProcessFixture
{
protected:
    void TearDown() override
    {
        if (m_drag && m_drag->state() != QProcess::NotRunning) {
            m_drag->kill();
            m_drag->waitForFinished(5000);
        }
        StationProcessFixture::TearDown();
    }

    // The drop window where the X server shows it, once it does.
    QRect dropWindow() const
    {
        QRect found;
        (void)QTest::qWaitFor(
            [&] {
                QProcess xdotool;
                xdotool.setProcessEnvironment(m_x.environment());
                xdotool.start(QStringLiteral("xdotool"),
                              {"search", "--onlyvisible", "--name", "^" + VopaNames::kDadidedDropTitle + "$",
                               "getwindowgeometry", "--shell"});
                if (!xdotool.waitForFinished(kStartMs) || xdotool.exitCode() != 0)
                    return false;
                QHash<QByteArray, int> values;
                for (const QByteArray &line : xdotool.readAllStandardOutput().split('\n')) {
                    const qsizetype equals = line.indexOf('=');
                    if (equals > 0)
                        values.insert(line.left(equals), line.mid(equals + 1).toInt());
                }
                found = QRect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT"));
                return found.height() > 0;
            },
            kStartMs);
        return found;
    }

    // Tells the drag a line and waits for its answer, which starts with word.
    QByteArray ask(const QByteArray &line, const QByteArray &word)
    {
        m_drag->write(line + '\n');
        QByteArray answer;
        (void)QTest::qWaitFor(
            [&] {
                if (!m_drag->canReadLine())
                    return false;
                answer = m_drag->readLine().trimmed();
                return answer.startsWith(word);
            },
            kStartMs);
        return answer;
    }

    std::unique_ptr<QProcess> m_drag;
};

} // namespace

// Chromium finds the window under its drag among the windows it has heard
// of, and learns that a window is shown from its parent: a drop window that
// a window manager frames as it opens is never shown to it. The drop window
// is no framed window, so a link dragged from Chromium onto a box's row
// goes into that box.
TEST_F(DropWindowDragTest, ALinkDraggedFromChromiumIsSavedInTheBoxOfTheRow)
{
    WindowManager manager(m_x);
    if (!manager.isRunning())
        GTEST_SKIP() << manager.skipReason().toStdString();
    const auto frame = fakeFrame();
    QProcess *dadided = startDadided();
    const WindowId station = waitForStation();
    ASSERT_NE(station, 0u);

    // The button held from the start of the drag to its end, as a person
    // holds it: the hook program sees a drag while it is down.
    ASSERT_TRUE(m_x.xdotool({"mousemove", "600", "500", "mousedown", "1"}));
    QProcessEnvironment environment = m_x.environment();
    environment.insert(QStringLiteral("VOPA_TEST_DISPLAY"), m_x.display());
    m_drag.reset(TestChild::start(QStringLiteral("chromiumLinkDrag"), {}, environment));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_drag->canReadLine() && m_drag->readLine().startsWith("began"); }, kStartMs))
        << m_drag->readAll().toStdString();

    // The second row, "仕事", at its middle.
    const QRect drop = dropWindow();
    ASSERT_TRUE(drop.isValid()) << "no drop window";
    const QPoint row(drop.x() + drop.width() / 2, drop.y() + 17 + 50 + 25);
    QByteArray at;
    for (int move = 0; move < 3; ++move)
        at = ask("move " + QByteArray::number(row.x()) + ' ' + QByteArray::number(row.y()), "at");
    EXPECT_TRUE(at.endsWith(" 1")) << "the drag found no drop window to take it: " << at.toStdString();
    EXPECT_EQ(ask("drop", "dropped"), QByteArray("dropped 1"));
    m_drag->write("end\n");
    ASSERT_TRUE(m_x.xdotool({"mouseup", "1"}));

    // The link as a paper of its own, named by its address, the page's
    // link in it.
    const QString box = folderOf(QStringLiteral("仕事"));
    const QString name = QStringLiteral("http：／／127.0.0.1：8181／dir／next.html.html");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(box + "/" + name); }, kStartMs))
        << QDir(box).entryList(QDir::Files).join(' ').toStdString();
    QFile paper(box + "/" + name);
    ASSERT_TRUE(paper.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(paper.readAll())
                    .contains(QStringLiteral("<a id=\"rel\" href=\"http://127.0.0.1:8181/dir/next.html\">次のページへ</a>")));
    EXPECT_TRUE(QDir(folderOf(QStringLiteral("標準"))).entryList(QDir::Files).isEmpty());
    stop(station, dadided);
}
