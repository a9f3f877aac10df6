#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// Readable QStrings in the failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << '"' << texts.join(QStringLiteral("\", \"")).toStdString() << '"';
}

#include "dadided/CaptureHost.h"
#include "dadided/PageImages.h"

#include <QList>
#include <QStringList>

// The station around the capture work, as a test sees it.
class FakeCaptureHost : public CaptureHost
{
public:
    struct Notice
    {
        bool success;
        QString text;
        QString detail;
        QString path;
    };

    void ShowNotice(bool success, const QString &text, const QString &detail, const QString &path) override
    {
        notices.append({success, text, detail, path});
    }
    void ShowMessage(int stringId) override { messages.append(stringId); }
    QString SourceTitle() override { return sourceTitle; }
    QDateTime Now() override { return now; }
    void PostRecentChanged() override { ++recentChanged; }
    void StartPageImages(const PageImagesJob &job) override { imageJobs.append(job); }

    QList<Notice> notices;
    QList<int> messages;
    QString sourceTitle;
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(13, 45, 1));
    int recentChanged = 0;
    QList<PageImagesJob> imageJobs;
};

#include "dadided/CaptureClock.h"
#include "dadided/CaptureDesktop.h"

#include <QCoreApplication>
#include <QHash>
#include <QMap>
#include <QMimeData>

// A long page as Chromium copies it after Ctrl+A: its HTML in UTF-8 (the
// charset tag Chromium puts in front, then some 1.8 MB of the page), the
// page's address in "chromium/x-source-url", and the text. Its last
// paragraph tells that the paper holds it whole.
inline QMimeData *ChromiumLongCopy(const QByteArray &address)
{
    static constexpr qsizetype kBytes = 1800 * 1000;
    QByteArray html = "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"><h1>長い頁</h1>";
    QString text = QStringLiteral("長い頁\n");
    for (int n = 0; html.size() < kBytes; ++n) {
        const QString line = QStringLiteral("段落%1：取り込みを試す長い文章です。").arg(n);
        html += "<p>" + line.toUtf8() + " <a href=\"next.html\">next</a></p>\n";
        text += line + QStringLiteral(" next\n");
    }
    html += "<p>最後の段落です。</p>";
    text += QStringLiteral("最後の段落です。");
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("text/html"), html);
    mime->setData(QStringLiteral("chromium/x-source-url"), address);
    mime->setText(text);
    return mime;
}

// HTML as Chromium copies it: " STYLE" stands for the style it inlines in
// every block (recorded from Debian's Chromium under Xvfb), "HOST" for the
// page's origin, as Chromium makes the addresses of its frames and links.
inline QString ChromiumCopied(QString html, const QString &origin)
{
    static const QString style = QStringLiteral(
        " style=\"color: rgb(0, 0, 0); font-family: &quot;Times New Roman&quot;; font-size: medium; font-style: normal; "
        "font-variant-ligatures: normal; font-variant-caps: normal; font-weight: 400; letter-spacing: normal; orphans: 2; "
        "text-align: start; text-indent: 0px; text-transform: none; widows: 2; word-spacing: 0px; "
        "-webkit-text-stroke-width: 0px; white-space: normal; text-decoration-thickness: initial; "
        "text-decoration-style: initial; text-decoration-color: initial;\"");
    return html.replace(QLatin1String(" STYLE"), style).replace(QLatin1String("HOST"), origin);
}

// A page copied from Chromium after Ctrl+A: an SVG drawing whose two
// pictures Chromium leaves as the page wrote them (href, xlink:href), a
// frame it names by its whole address, and a block of white text on a
// background picture (url(&quot;...&quot;)); the page's address in
// "chromium/x-source-url".
inline QMimeData *ChromiumShapesCopy(const QString &origin)
{
    auto *mime = new QMimeData;
    mime->setHtml(ChromiumCopied(
        QStringLiteral("<p STYLE>図と枠の頁です。</p><svg width=\"120\" height=\"60\" xmlns=\"http://www.w3.org/2000/svg\" "
                       "xmlns:xlink=\"http://www.w3.org/1999/xlink\" STYLE><image href=\"img/a.png\" width=\"60\" "
                       "height=\"40\"></image><image xlink:href=\"img/b.png\" x=\"60\" width=\"60\" height=\"40\"></image>"
                       "</svg><p STYLE><iframe src=\"HOST/dir/next.html\" width=\"200\" height=\"60\"></iframe></p><div "
                       "style=\"font-family: &quot;Times New Roman&quot;; font-size: medium; font-style: normal; color: white; "
                       "background-image: url(&quot;img/q1.png&quot;); width: 200px; height: 60px;\">白い字</div><p STYLE>おわり</p>"),
        origin));
    mime->setData(QStringLiteral("chromium/x-source-url"), (origin + QStringLiteral("/dir/shapes.html")).toUtf8());
    mime->setText(QStringLiteral("図と枠の頁です。\n\n白い字\nおわり"));
    return mime;
}

// A clock whose time moves only when the test says so.
class FakeClock : public CaptureClock
{
public:
    void SetTimer(int id, int ms) override { m_due[id] = m_now + ms; }
    void KillTimer(int id) override { m_due.remove(id); }
    bool IsRunning(int id) const override { return m_due.contains(id); }
    // The wall clock moves with the timers' time.
    QDateTime CurrentTime() const override { return start.addMSecs(m_now); }

    QDateTime start = QDateTime(QDate(2024, 5, 1), QTime(13, 45, 1));

    // Moves the time on, firing what falls due in order, with the posted
    // messages handled after each (and those they post in turn).
    void Advance(qint64 ms)
    {
        const qint64 end = m_now + ms;
        while (true) {
            flush();
            int next = -1;
            for (auto it = m_due.cbegin(); it != m_due.cend(); ++it) {
                if (it.value() <= end && (next < 0 || it.value() < m_due.value(next)))
                    next = it.key();
            }
            if (next < 0)
                break;
            m_now = qMax(m_now, m_due.take(next));
            Fire(next);
        }
        m_now = end;
        flush();
    }

    static void flush()
    {
        for (int round = 0; round < 8; ++round)
            QCoreApplication::processEvents();
    }

private:
    qint64 m_now = 0;
    QHash<int, qint64> m_due;
};

// The desktop as the test lays it out: windows, the one in front, and the
// keys typed.
class FakeDesktop : public CaptureDesktop
{
public:
    std::optional<WindowInfo> ActiveWindow() override { return Window(active); }
    std::optional<WindowInfo> Window(quint32 window) override
    {
        if (!windows.contains(window))
            return std::nullopt;
        return windows.value(window);
    }
    std::optional<QPoint> Pointer() override { return QPoint(100, 100); }
    bool Activate(quint32 window) override
    {
        activated.append(window);
        if (!canActivate || !windows.contains(window))
            return false;
        active = window;
        return true;
    }
    bool SendCopyKeys(bool selectAll) override
    {
        keys.append(selectAll ? QStringLiteral("ctrl+a ctrl+c") : QStringLiteral("ctrl+c"));
        if (onCopy)
            onCopy();
        return true;
    }
    bool SendPasteKeys() override
    {
        keys.append(QStringLiteral("ctrl+v"));
        return true;
    }
    bool KeyHeld() override { return keyHeld; }
    bool HoldsNewSelection(quint32) override { return selectionHeld; }
    bool HoldsCapturedSelection(quint32) override { return capturedSelectionHeld; }
    void NoteCopyCaptured(quint32) override {}
    bool OwnsClipboard(quint32) override { return clipboardOfSource; }

    void addWindow(quint32 id, const QString &title, const QString &windowClass = QStringLiteral("editor"),
                   qint64 pid = 4242)
    {
        windows.insert(id, WindowInfo{id, title, windowClass, pid, QRect(0, 0, 300, 200)});
    }

    QMap<quint32, WindowInfo> windows;
    quint32 active = 0;
    bool canActivate = true;
    bool keyHeld = false; // a key of the user's is down
    bool selectionHeld = false;    // something not copied yet is selected in the source
    bool capturedSelectionHeld = false; // the selection a capture copied, or none, is held
    bool clipboardOfSource = true; // the clipboard's changes are the source's
    QList<quint32> activated;
    QStringList keys;
    std::function<void()> onCopy; // what the program in front does on Ctrl+C
};

#include "dadided/CMainWnd.h"
#include "dadided/StationCapture.h"

#include <memory>

// The station's capture work with its notices and messages kept for the
// test.
class RecordedCapture : public StationCapture
{
public:
    using StationCapture::StationCapture;

    void ShowNotice(bool success, const QString &text, const QString &detail, const QString &path) override
    {
        notices.append({success, text, detail, path});
    }
    void ShowMessage(int stringId) override { messages.append(stringId); }

    QList<FakeCaptureHost::Notice> notices;
    QList<int> messages;
};

// A station window whose capture work runs on a fake clock and desktop,
// with a window of another program in front as the capture source.
template <class Capture = StationCapture>
struct FakedStation
{
    explicit FakedStation(quint32 source = 42, const QString &sourceTitle = QStringLiteral("editor"))
    {
        auto clockOwned = std::make_unique<FakeClock>();
        auto desktopOwned = std::make_unique<FakeDesktop>();
        clock = clockOwned.get();
        desktop = desktopOwned.get();
        auto captureOwned = std::make_unique<Capture>(*station, std::move(clockOwned), std::move(desktopOwned));
        capture = captureOwned.get();
        station->SetCapture(std::move(captureOwned));
        desktop->addWindow(source, sourceTitle);
        desktop->active = source;
        station->SetCaptureSource(source);
    }

    std::unique_ptr<CMainWnd> station = std::make_unique<CMainWnd>(false);
    Capture *capture = nullptr;
    FakeClock *clock = nullptr;
    FakeDesktop *desktop = nullptr;
};
