/*
 * Shows one entry at a time in a strip of two frames and moves on every minute. The entries come
 * from a configured server or, when there are none, from an offline file. A download cycle first
 * fetches a time file, and fetches the data file only when that stamp differs from the local data
 * file's modification time. The saved file then gets the server's stamp as its file times, so the
 * next cycle can skip it. Four single-shot timers drive the bar: 0 starts the next download, 1
 * shows the next entry, and 2 and 3 end the advance guard and the download guard.
 */
#include "panes/CEditAdBar.h"

#include "common/FileTime.h"
#include "common/StringTable.h"
#include "panes/CEditAdBarCtrl.h"
#include "panes/CEditAdBarFrame.h"
#include "panes/OutsideHost.h"
#include "platform/AtomicFile.h"
#include "platform/FileAttributes.h"
#include "platform/ProgramFolder.h"
#include "platform/VopaSet.h"
#include "platform/gui/ColorRef.h"
#include "platform/net/NetPolicy.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QString kSetting = QStringLiteral("Setting");
const QString kServerFolder = QStringLiteral("ticker/Zorin/");
const QString kTimeFile = QStringLiteral("AdTime.txt");
const QString kDataFile = QStringLiteral("AdData.txt");
const QString kOfflineFile = QStringLiteral("AdDataOffline.txt");
const QString kAgent = QStringLiteral("vopa adbar session");
// Fourteen digits: the form of both the server's stamp and the local file time it is compared
// with.
const QString kStampFormat = QStringLiteral("yyyyMMddHHmmss");
constexpr COLORREF kBackground = 0xF1E4E5;
// After a cycle the next download starts in an hour if the last fetch succeeded, and in a minute
// if it failed.
constexpr int kRetryAfterSuccessMs = 60 * 60 * 1000;
constexpr int kRetryAfterFailureMs = 60 * 1000;
constexpr int kEntryMs = 60 * 1000;
constexpr int kAdvanceGuardMs = 10 * 1000;
constexpr int kDownloadGuardMs = 15 * 60 * 1000;
constexpr int kIdleTimeoutMs = 30 * 1000;
constexpr int kTotalTimeoutMs = 2 * 60 * 1000;
constexpr int kFrameHeight = 17;
constexpr int kNotConfiguredId = 62620;
constexpr int kNothingToShowId = 62621;

bool isBlank(QChar c)
{
    // Only the ASCII space and the ideographic space count as blanks; tabs are kept because they
    // separate fields.
    return c == u' ' || c == u'\u3000';
}

QString trimBlanks(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text.toString();
}

QString dataFolder()
{
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(appData).filePath(QStringLiteral("Vopa Data"));
}

} // namespace

// kNoTime and kNoFile differ, so a missing local file never matches any stamp, kNoTime included.
const QString CEditAdBar::kNoTime = QStringLiteral("00000000000000");
const QString CEditAdBar::kNoFile = QStringLiteral("99999999999999");

CEditAdBar::CEditAdBar(OutsideHost *host, QWidget *parent, const QString &data, const QString &offline)
    : QWidget(parent)
    , m_host(host)
    , m_strDataFolder(data.isEmpty() ? dataFolder() : data)
    , m_strOfflineFolder(offline.isEmpty() ? ProgramFolder() : offline)
    , m_strAdTime(kNoTime)
    , m_strStamp(kNoTime)
    , m_strFileTime(kNoFile)
    , m_left(new CEditAdBarFrame(CEditAdBarFrame::kLeft, this))
    , m_right(new CEditAdBarFrame(CEditAdBarFrame::kRight, this))
    , m_sink([this](int statusCode) { OnFetched(statusCode); })
{
    // Each timer is single-shot and is started again explicitly where its wait begins.
    for (QTimer &timer : m_timers)
        timer.setSingleShot(true);
    connect(&m_timers[0], &QTimer::timeout, this, &CEditAdBar::StartDownload);
    connect(&m_timers[1], &QTimer::timeout, this, [this] { ShowEntry(false, 1); });
    connect(&m_timers[2], &QTimer::timeout, this, [this] { m_bAdvanceGuard = false; });
    connect(&m_timers[3], &QTimer::timeout, this, [this] { m_bDownloadGuard = false; });
    m_loader.SetUserAgent(kAgent);
    m_loader.SetMaxSize(kMaxFile);
    m_loader.SetTimeouts(kIdleTimeoutMs, kTotalTimeoutMs);

    VopaSet &settings = VopaSet::instance();
    m_nAdIndex = settings.getInt(kSetting, QStringLiteral("AdIndex"), 0);
    m_strAdTime = settings.getString(kSetting, QStringLiteral("AdTime"), kNoTime);
    // The offline entries load first, then the online ones; ShowEntry uses the online list
    // whenever it has entries. StartDownload runs at once, and when no host is configured it posts
    // OnDownloadDone, which shows the first entry.
    LoadOfflineEntries();
    LoadOnlineEntries();
    StartDownload();
}

CEditAdBar::~CEditAdBar()
{
    // The loader is stopped first, so no transfer for this bar keeps running; then the index and
    // the stamp are saved.
    m_loader.Stop();
    VopaSet &settings = VopaSet::instance();
    settings.writeInt(kSetting, QStringLiteral("AdIndex"), m_nAdIndex);
    settings.writeString(kSetting, QStringLiteral("AdTime"), m_strAdTime);
}

CEditAdBarFrame *CEditAdBar::Frame(int id) const
{
    // Any id other than kLeft gives the right frame.
    return id == CEditAdBarFrame::kLeft ? m_left : m_right;
}

// ---- entries -----------------------------------------------------------------

void CEditAdBar::Advance(bool force, int step)
{
    // Further advances within 10 seconds are ignored until timer 2 clears the guard.
    if (m_bAdvanceGuard)
        return;
    m_bAdvanceGuard = true;
    ShowEntry(force, step);
    m_timers[2].start(kAdvanceGuardMs);
}

void CEditAdBar::ShowEntry(bool force, int step)
{
    m_timers[1].stop();
    // The index is 1-based and wraps. With 3 entries, index 3 plus a step of 1 gives 4, which
    // becomes 1; index 1 minus 1 gives 0, which becomes 3.
    m_nAdIndex += step;
    // After the first cycle, a local file whose time differs from the last stamp forces a
    // download, unless the download guard is still set.
    if (!m_bFirstCycle && m_strFileTime != m_strAdTime)
        force = true;
    if (force && !m_bDownloadGuard)
        StartDownload();
    const QStringList &list = m_online.isEmpty() ? m_offline : m_online;
    if (!list.isEmpty()) {
        if (m_nAdIndex > list.size())
            m_nAdIndex = 1;
        if (m_nAdIndex <= 0)
            m_nAdIndex = int(list.size());
        const QStringList fields = SplitFields(list.at(m_nAdIndex - 1));
        // An entry without exactly five tab-separated fields is not shown: the previous text stays
        // and timer 1 still restarts.
        if (fields.size() == 5)
            ShowFields(fields);
    } else {
        // Rather than an empty strip, the bar says why it has nothing.
        const bool configured = !NetPolicy::ServerHost(NetPolicy::kTickerHostKey).isEmpty();
        // Only the headline carries the reason; the other four fields are empty.
        ShowFields({{}, LoadString(configured ? kNothingToShowId : kNotConfiguredId), {}, {}, {}});
    }
    m_timers[1].start(kEntryMs);
}

void CEditAdBar::ShowFields(const QStringList &fields)
{
    m_left->Item(CEditAdBarCtrl::kField0)->SetText(fields.at(0));
    m_left->Item(CEditAdBarCtrl::kHeadline)->SetText(fields.at(1));
    // The headline gets a link only when the fifth field parses strictly as a web URL by
    // NetPolicy; otherwise its link is cleared.
    const bool web = NetPolicy::IsWebUrl(QUrl(fields.at(4), QUrl::StrictMode));
    m_left->Item(CEditAdBarCtrl::kHeadline)->SetLink(web ? fields.at(4) : QString());
    m_left->Item(CEditAdBarCtrl::kField2)->SetText(fields.at(2));
    m_right->Item(CEditAdBarCtrl::kField3)->SetText(fields.at(3));
    LayoutControls(CEditAdBarFrame::kLeft);
    LayoutControls(CEditAdBarFrame::kRight);
    update();
}

void CEditAdBar::OpenUrl(const QString &address)
{
    // Uses the same test as the headline link, so only web addresses reach the host.
    const QUrl url(address, QUrl::StrictMode);
    if (NetPolicy::IsWebUrl(url))
        m_host->OpenUrl(url);
}

void CEditAdBar::CloseBar()
{
    VopaSet::instance().writeInt(kSetting, QStringLiteral("ShowAdBar"), 0);
    m_loader.Stop();
    for (QTimer &timer : m_timers)
        timer.stop();
    hide();
    // The frame's layout runs once the bar is really gone.
    OutsideHost *host = m_host;
    // host is copied because this bar no longer exists when destroyed fires; the frame's layout
    // runs once deleteLater has removed the bar.
    connect(this, &QObject::destroyed, [host] { host->RecalcLayout(); });
    deleteLater();
}

bool CEditAdBar::LoadOnlineEntries()
{
    QDir().mkpath(m_strDataFolder);
    const QFileInfo file(LocalEntryPath());
    // OnTimeFetched compares the server stamp with this time. With no file, kNoFile matches
    // nothing. An existing file also counts as a good fetch until a cycle says otherwise.
    m_strFileTime = file.exists() ? file.lastModified().toString(kStampFormat) : kNoFile;
    if (file.exists())
        m_bLastFetch = true;
    return ReadEntries(file.filePath(), m_online);
}

bool CEditAdBar::LoadOfflineEntries()
{
    return ReadEntries(OfflinePath(), m_offline);
}

bool CEditAdBar::ReadEntries(const QString &path, QStringList &list)
{
    QFile file(path);
    // A missing file leaves list as it was, while a file that exists but cannot be opened empties
    // it. At most kMaxFile bytes are read, as UTF-8.
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly)) {
        list.clear();
        return false;
    }
    list = SplitEntries(QString::fromUtf8(file.read(kMaxFile)));
    return true;
}

QStringList CEditAdBar::SplitEntries(const QString &text)
{
    QStringList entries;
    qsizetype pos = 0;
    while (pos < text.size()) {
        // A line ends at the next CRLF, or else the next LF, or else the next CR, or else the end
        // of the text. Empty lines are skipped and the others are trimmed of blanks.
        qsizetype end = text.indexOf(QStringLiteral("\r\n"), pos);
        qsizetype next = end + 2;
        if (end < 0) {
            end = text.indexOf(u'\n', pos);
            if (end < 0)
                end = text.indexOf(u'\r', pos);
            next = end + 1;
        }
        if (end < 0)
            end = next = text.size();
        const QStringView line = QStringView(text).sliced(pos, end - pos);
        pos = next;
        if (!line.isEmpty())
            entries.append(trimBlanks(line));
    }
    return entries;
}

QStringList CEditAdBar::SplitFields(const QString &entry)
{
    QStringList fields;
    // Empty fields are kept, so every field stays in its position.
    for (const QStringView field : QStringView(entry).split(u'\t'))
        fields.append(trimBlanks(field));
    return fields;
}

QString CEditAdBar::CleanTimeStamp(const QString &text)
{
    QString stamp = text;
    // Removes separators, so a text in the form "YYYY/MM/DD hh:mm:ss" becomes fourteen digits.
    stamp.removeIf([](QChar c) {
        return c == u'\r' || c == u'\n' || c == u' ' || c == u'.' || c == u'/' || c == u':';
    });
    return stamp;
}

QString CEditAdBar::LocalEntryPath() const
{
    return QDir(m_strDataFolder).filePath(kDataFile);
}

QString CEditAdBar::OfflinePath() const
{
    const QString installed = QDir(m_strOfflineFolder).filePath(kOfflineFile);
    // The installed offline file comes first; the copy in the data folder is the fallback.
    return QFile::exists(installed) ? installed : QDir(m_strDataFolder).filePath(kOfflineFile);
}

// ---- the download cycle ----------------------------------------------------------

void CEditAdBar::StartDownload()
{
    // Only one cycle runs at a time; a call made during a cycle does nothing.
    if (m_cycle != Cycle::Idle)
        return;
    m_bDownloadGuard = true;
    m_timers[3].stop();
    m_timers[0].stop();
    m_strHost = NetPolicy::ServerHost(NetPolicy::kTickerHostKey);
    if (m_strHost.isEmpty()) {
        // Not configured: nothing is fetched, the offline entries show.
        m_bDownloadGuard = false;
        m_bNewData = false;
        // Posted rather than called, so a call from the constructor returns before cycleDone is
        // emitted.
        QTimer::singleShot(0, this, &CEditAdBar::OnDownloadDone);
        return;
    }
    m_cycle = Cycle::Time;
    Fetch(kTimeFile);
}

void CEditAdBar::Fetch(const QString &name)
{
    const QUrl url = NetPolicy::ServerUrl(m_strHost, kServerFolder + name);
    // A refused load is posted as status 0, so the cycle ends as a failed fetch instead of
    // stalling.
    if (!m_loader.Load(url.toString(), &m_sink))
        QTimer::singleShot(0, this, [this] { OnFetched(0); });
}

void CEditAdBar::OnFetched(int statusCode)
{
    // Only a transfer with no failure and status 200 counts. A callback that arrives while the
    // cycle is Idle is ignored.
    const bool ok = m_loader.GetFailure() == IInetTransfer::Failure::None && statusCode == 200;
    if (m_cycle == Cycle::Time)
        OnTimeFetched(ok);
    else if (m_cycle == Cycle::Data)
        OnDataFetched(ok);
}

void CEditAdBar::OnTimeFetched(bool ok)
{
    // A failed time fetch leaves kNoTime, and because m_bLastFetch is then false, no data file is
    // fetched.
    m_strStamp = ok ? CleanTimeStamp(QString::fromUtf8(m_loader.GetData())) : kNoTime;
    m_bLastFetch = ok;
    m_loader.Reset();
    m_bNewData = false;
    // A stamp equal to the local file's 14-digit time skips the data file; any difference fetches
    // it.
    if (m_bLastFetch && m_strFileTime != m_strStamp) {
        m_cycle = Cycle::Data;
        Fetch(kDataFile);
        return;
    }
    FinishCycle();
}

void CEditAdBar::OnDataFetched(bool ok)
{
    const QString path = LocalEntryPath();
    // Success needs the fetch, the folder and the atomic write all to succeed.
    m_bLastFetch = ok && QDir().mkpath(m_strDataFolder) && AtomicFile::writeOwn(path, m_loader.GetData());
    m_loader.Reset();
    // Only a 14-character stamp marks new data. Setting both file times to it means the next
    // LoadOnlineEntries reads the same stamp back, so the following cycle skips the data file. A
    // stamp of any other length is reset to kNoTime.
    if (m_bLastFetch && m_strStamp.size() == 14) {
        m_bNewData = true;
        const QDateTime stamp = QDateTime::fromString(m_strStamp, kStampFormat);
        // For kNoTime or a stamp that is not a valid date, the file keeps the times the write gave
        // it.
        if (m_strStamp != kNoTime && stamp.isValid()) {
            FileAttributes::setCreationTime(path, FileTime::fromDateTime(stamp));
            FileAttributes::setLastWriteTime(path, FileTime::fromDateTime(stamp));
        }
    } else if (m_bLastFetch) {
        m_strStamp = kNoTime;
    }
    FinishCycle();
}

void CEditAdBar::FinishCycle()
{
    m_cycle = Cycle::Idle;
    // AdTime becomes this cycle's stamp, which ShowEntry compares with the file time.
    m_strAdTime = m_strStamp;
    m_timers[0].start(m_bLastFetch ? kRetryAfterSuccessMs : kRetryAfterFailureMs);
    // While this 15-minute guard is set, forced downloads are skipped.
    m_timers[3].start(kDownloadGuardMs);
    OnDownloadDone();
}

void CEditAdBar::OnDownloadDone()
{
    if (m_bFirstCycle || m_bNewData) {
        // The online list is reloaded only when new data arrived. Step 0 then shows the same index
        // from the new list, and step 1 moves on. Later cycles with no new data leave the display
        // to timer 1.
        if (m_bLastFetch && m_bNewData) {
            m_online.clear();
            LoadOnlineEntries();
        }
        ShowEntry(false, m_bNewData ? 0 : 1);
        m_bFirstCycle = false;
    }
    // Emitted after every cycle, whether or not an entry was shown.
    emit cycleDone();
}

// ---- layout and painting -----------------------------------------------------------

void CEditAdBar::LayoutControls(int frame)
{
    m_left->LayoutItems(CEditAdBarFrame::kLeft);
    // The left frame is always laid out, and its width is clamped to kMaxItemWidth.
    const int leftWidth = qBound(0, m_left->ContentWidth(), CEditAdBarFrame::kMaxItemWidth);
    if (frame == CEditAdBarFrame::kLeft) {
        m_left->setGeometry(3, 0, leftWidth, kFrameHeight);
        return;
    }
    m_right->LayoutItems(CEditAdBarFrame::kRight);
    const int w = qBound(0, m_right->ContentWidth(), CEditAdBarFrame::kMaxItemWidth);
    // The right frame ends at the bar's right edge and is 6 pixels wider than its content, and the
    // left frame must end 10 pixels before it. With a bar 500 wide and right content 100, the
    // right frame sits at x 394 with width 106 and the left frame is at most 381 wide.
    const int x = width() - w - 6;
    m_right->setGeometry(x, 0, w + 6, kFrameHeight);
    // A bar narrower than its right frame leaves the left one no room.
    m_left->setGeometry(3, 0, std::max(0, std::min(leftWidth, x - 10 - 3)), kFrameHeight);
}

void CEditAdBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutControls(CEditAdBarFrame::kLeft);
    LayoutControls(CEditAdBarFrame::kRight);
}

void CEditAdBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ColorRefToQColor(kBackground));
    painter.setPen(palette().button().color());
    // Shrunk by one pixel so the outline's right and bottom lines fall inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
