/*
 * Drives the station's captures step by step on a given clock. A clipboard capture activates the
 * source window and has the copy keys typed. It then waits for the clipboard to change or for a
 * time-out, asks for a box, and reads, converts and saves the clipboard. Each timer lands in
 * OnTimer, which dispatches by id, and many steps post window messages that come back through
 * OnMessage, so every step runs later on the event loop rather than nested inside the one before.
 * m_state carries the flags of the capture under way between these steps, and m_nBusy counts saves
 * waiting on a fetch, which blocks new clipboard captures. Fetch replies reach their callbacks by
 * id through m_fetches, and a one-shot window closes only once m_nBusy is zero and the image step
 * is idle.
 */
#include "dadided/StationCapture.h"

#include "common/Names.h"
#include "common/StringTable.h"
#include "common/Switches.h"
#include "dadided/BrowserLog.h"
#include "dadided/CDadidedApp.h"
#include "dadided/CMainWnd.h"
#include "dadided/CMessageBox.h"
#include "dadided/CaptureClock.h"
#include "dadided/CaptureDesktop.h"
#include "dadided/DadidedCommandLine.h"
#include "dadided/DroppedData.h"
#include "dadided/FixedPhrases.h"
#include "dadided/HtmlClipboardFormat.h"
#include "dadided/PageAddress.h"
#include "dadided/PageImages.h"
#include "platform/ProgramFolder.h"
#include "platform/VopaSet.h"
#include "platform/gui/MessageBeep.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/WindowMessageEvent.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QUrl>

#include <optional>
#include <utility>

namespace {

// Profile section read for the FixTray setting in ChooseTargetBox.
const QString kSetting = QStringLiteral("Setting");

// The day of a moment as the daily checks count days: the local calendar's.
QString dayOf(const QDateTime &moment)
{
    // DailyUpdate compares this string, so its check passes at most once per local calendar day;
    // the format holds no time of day.
    return moment.date().toString(QStringLiteral("yyyy/MM/dd"));
}

// The page's title as a browser's window names it ("<title> — Mozilla
// Firefox", "<title> - Chromium"), without the browser's name; none for a
// window no browser we know names so.
std::optional<QString> pageTitleOfWindow(const QString &windowTitle)
{
    // Tried in this order; a title equal to a browser's name alone yields an empty title, not an
    // absent one.
    static const QString kBrowsers[] = {
        QStringLiteral("Mozilla Firefox"), QStringLiteral("Chromium"), QStringLiteral("Google Chrome"),
    };
    for (const QString &browser : kBrowsers) {
        if (windowTitle == browser)
            return QString();
        for (const QString &dash : {QStringLiteral(" — "), QStringLiteral(" - ")}) {
            // lastIndexOf splits at the last occurrence, so a page title that itself holds the
            // dash and the name still keeps its front part, e.g. "News - Chromium" gives "News";
            // the em dash is tried before the hyphen.
            const qsizetype at = windowTitle.lastIndexOf(dash + browser);
            if (at >= 0)
                return windowTitle.left(at).trimmed();
        }
    }
    // No known browser suffix: callers turn this into an empty title with value_or.
    return std::nullopt;
}

} // namespace

// Member order matters: m_saver and m_images take m_converter, m_state and m_fetcher, which are
// declared before them; m_strCheckDate starts at today, so the daily check skips the day the
// station starts.
StationCapture::StationCapture(CMainWnd &station, std::unique_ptr<CaptureClock> clock,
                               std::unique_ptr<CaptureDesktop> desktop)
    : m_station(station)
    , m_clock(std::move(clock))
    , m_desktop(std::move(desktop))
    , m_saver(station, m_converter, *this, m_state)
    , m_images(std::make_unique<PageImages>(m_fetcher))
    , m_drops(std::make_unique<DroppedData>(*this))
    , m_log(std::make_unique<BrowserLog>(*this))
    , m_phrases(std::make_unique<FixedPhrases>(*this))
    , m_strCheckDate(dayOf(m_clock->CurrentTime()))
{
    // Every timer of this clock, including FixedPhrases::kPasteTimer, is dispatched by id in
    // OnTimer.
    m_clock->SetHandler([this](int id) { OnTimer(id); });
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &StationCapture::OnClipboardChanged);
    connect(&m_fetcher, &PageFetcher::fetched, this, &StationCapture::OnFetched);
    // The image step has finished: notices of what stayed on the web show only for a page that
    // StartPageImages put in m_toldPages, and remove makes each page told once; a one-shot window
    // waiting for this step may close now.
    connect(m_images.get(), &PageImages::finished, this, [this](const QString &path, int missing, int frames) {
        if (m_toldPages.remove(path)) {
            if (missing > 0)
                TellLeftOnTheWeb(61353, missing);
            if (frames > 0)
                TellLeftOnTheWeb(61354, frames);
        }
        if (m_bEnding)
            EndOneShot();
    });
    // One-shot windows never run the daily check; otherwise it is armed while the Rennowdate
    // option is on (default 1), and DailyUpdate rearms itself.
    if (!m_station.IsOneShot() && __GetProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 1) != 0)
        m_clock->SetTimer(kDailyUpdate, kDailyUpdateMs);
}

// Defaulted here, where the types held by unique_ptr are complete.
StationCapture::~StationCapture() = default;

// --- CaptureHost -----------------------------------------------------------

void StationCapture::ShowNotice(bool success, const QString &text, const QString &detail, const QString &path)
{
    // m_followsShownMs carries the delay set by TellLeftOnTheWeb; every other notice passes 0.
    m_station.ShowDadidedMessage(success, text, detail, path, m_followsShownMs);
}

void StationCapture::TellLeftOnTheWeb(int textId, int count)
{
    // The paper is saved: its notice (and the one told before this) has its
    // moment on the screen first, counted from when its notice showed it.
    m_followsShownMs = CMessageBox::kShowMs;
    // The string's %d is replaced by the count as text, e.g. a count of 3 turns "%d" into "3"; the
    // delay is reset right after, so later notices pass 0.
    ShowNotice(false, LoadString(textId).replace(QLatin1String("%d"), QString::number(count)));
    m_followsShownMs = 0;
}

void StationCapture::ShowMessage(int stringId)
{
    m_station.DadidedMessageBox(stringId, Prompt::WarningIcon);
}

QString StationCapture::SourceTitle()
{
    // The source is a window id kept by the station; if the desktop no longer knows that window,
    // the title is empty.
    const auto source = m_desktop->Window(m_station.CaptureSource());
    return source ? source->title : QString();
}

QDateTime StationCapture::Now()
{
    // Read from the system clock, not from m_clock.
    return QDateTime::currentDateTime();
}

void StationCapture::PostRecentChanged()
{
    CMainWnd::SendToMainFrame(WM_VOPA_RECENTCHANGED, 10, {VopaSwitches::kHistory}, true);
}

void StationCapture::StartPageImages(const PageImagesJob &job)
{
    // A feed's captures are saved without a word.
    if (!m_state.rssCapture)
        m_toldPages.insert(job.path);
    // PageImages reports back through its finished signal, which the constructor handles.
    m_images->Start(job);
}

// --- Entry points ----------------------------------------------------------

void StationCapture::StartOneShot(const DadidedCommandLine &command)
{
    // A feed capture skips the copy: capture-ready is posted with the fixed box and box 0, so
    // OnCaptureReady saves without the chooser.
    if (command.rss) {
        m_state.rssCapture = true;
        PostWindowMessage(&m_station, WM_VOPA_CAPTUREREADY, kFixedBox, 0);
        return;
    }
    if (command.firefox)
        m_state.firefoxCapture = true;
    // An image address given without the firefox switch waits kCaptureModeMs; then kImageAddress
    // posts WM_VOPA_CAPTUREIMAGE, which DroppedData handles.
    if (command.image && !command.firefox) {
        m_drops->SetImageAddress(command.operand);
        m_clock->SetTimer(kImageAddress, kCaptureModeMs);
        return;
    }
    // Every other one-shot takes the same message as a hot-key capture, with the command line's
    // mode as lParam; OnMessage drops modes outside 0..5.
    PostWindowMessage(&m_station, WM_VOPA_CAPTURE, 0, command.captureMode);
}

void StationCapture::OnCommand(int command)
{
    switch (command) {
    // Kind 0 for the text command, 1 for the capture command; neither selects all, and both
    // capture the stored source, not the window in front.
    case CMainWnd::ID_CAPTURE_TEXT:
        StartClipboardCapture(false, 0, false);
        return;
    case CMainWnd::ID_CAPTURE:
        StartClipboardCapture(false, 1, false);
        return;
    case CMainWnd::ID_FIXED_PHRASES:
        m_phrases->OnCallTeikei();
        return;
    case CMainWnd::ID_FREE_TEXT:
        m_phrases->OnFreeText();
        return;
    default:
        return;
    }
}

void StationCapture::AfterHotKey(std::function<void()> command)
{
    // A held key repeats: its repeats, and other keys meanwhile, are one
    // press.
    if (m_hotKeyCommand)
        return;
    if (!m_desktop->KeyHeld()) {
        command();
        return;
    }
    // Kept for OnKeyPoll; polls are capped at kKeyReleaseWaitMs / kKeyPollMs = 5000 / 20 = 250.
    m_hotKeyCommand = std::move(command);
    m_nKeyPollsLeft = kKeyReleaseWaitMs / kKeyPollMs;
    m_clock->SetTimer(kHotKeyReleased, kKeyPollMs);
}

void StationCapture::OnKeyPoll()
{
    // The count drops only while the key is held: after 250 polls, or once the key is released,
    // the command runs anyway.
    if (m_desktop->KeyHeld() && --m_nKeyPollsLeft > 0) {
        m_clock->SetTimer(kHotKeyReleased, kKeyPollMs);
        return;
    }
    // exchange clears m_hotKeyCommand before the call, so the command may itself pass through
    // AfterHotKey again.
    std::exchange(m_hotKeyCommand, {})();
}

LRESULT StationCapture::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, const QByteArray &data)
{
    switch (message) {
    case WM_VOPA_CAPTURE:
        // Modes 0 to 5 match the six kCaptureMode timer ids; anything else is ignored.
        if (lParam < 0 || lParam > 5)
            return 0;
        if (const auto active = m_desktop->ActiveWindow())
            m_station.SetCaptureSource(active->window);
        // The source is taken from the window in front now and again when this timer fires.
        m_clock->SetTimer(kCaptureMode + int(lParam), kCaptureModeMs);
        return 0;
    case WM_VOPA_SENDCOPYKEYS:
        SendCopyKeys(wParam == 1);
        return 0;
    case WM_VOPA_CAPTUREREADY:
        OnCaptureReady(wParam, lParam);
        return 0;
    case WM_VOPA_CAPTUREIMAGE:
        m_drops->OnCaptureImage(wParam, lParam);
        return 0;
    case WM_VOPA_IMAGERECEIVED:
        m_drops->OnImageReceived(wParam, lParam);
        return 0;
    case WM_VOPA_RELOADCHARSET:
        m_saver.ReloadCharsetSettings();
        return 0;
    case WM_VOPA_DROPDATA:
        m_drops->OnDropData(wParam, lParam);
        return 0;
    case WM_COPYDATA:
        // Only WM_COPYDATA returns DroppedData's result; every other message answers 0.
        return m_drops->OnCopyData(data);
    default:
        return 0;
    }
}

// --- The clipboard capture -------------------------------------------------

void StationCapture::StartClipboardCapture(bool ctrlA, int kind, bool fromForeground)
{
    // One capture at a time: a second one while the first is being saved
    // would take its clipboard and its box. The refusal is told as the
    // first capture's wait goes on, until its own notice.
    if (m_nBusy > 0) {
        MessageBeep();
        ShowWaitingNotice(LoadString(kRefusedText));
        return;
    }
    // Unless capturing the window in front, the stored source must already be active or be
    // activated; if not, the capture fails (ending a one-shot) before any timer is set.
    const quint32 source = m_station.CaptureSource();
    const auto active = m_desktop->ActiveWindow();
    if (!fromForeground && (!active || active->window != source) && !m_desktop->Activate(source)) {
        FailCapture(QStringLiteral("取り込みに失敗しました。\r\n取得元が特定できません。"));
        return;
    }
    // Copy keys fire after 100 ms, the time-out after 700 and the waiting notice after 1000;
    // kCopyKeys + 1 selects all first.
    m_state.captureKind = kind;
    m_state.waitingCapture = true;
    m_state.ForgetCopyWait();
    m_clock->SetTimer(kTimeout, kTimeoutMs);
    m_clock->SetTimer(kWaitingNotice, kWaitingNoticeMs);
    m_clock->SetTimer(kCopyKeys + (ctrlA ? 1 : 0), kCopyKeysMs);
}

void StationCapture::SendCopyKeys(bool selectAll)
{
    // Feed captures never type keys.
    if (m_state.rssCapture)
        return;
    // OnClipboardChanged measures a copy's duration from this moment.
    m_copyAskedAt = m_clock->CurrentTime();
    m_desktop->SendCopyKeys(selectAll);
}

void StationCapture::OnClipboardChanged()
{
    // Clipboard changes outside a wait are ignored.
    if (!m_state.waitingCapture)
        return;
    // The copy asked for is the source's own: a clipboard manager that
    // takes the clipboard over meanwhile offers a copy made before.
    if (!m_desktop->OwnsClipboard(m_station.CaptureSource())) {
        // Noted, not taken: OnCopyTimeout may still take this clipboard if nothing else comes.
        m_state.otherCopy = true;
        return;
    }
    // The selection stays what it was: captured again, its copy takes as
    // long again.
    const quint32 source = m_station.CaptureSource();
    // Only a copy that is taken records its duration per source, e.g. keys at 0 ms and the change
    // at 350 ms store 350.
    if (TakeClipboard()) {
        m_desktop->NoteCopyCaptured(source);
        if (m_copyAskedAt.isValid())
            m_copyTookMs.insert(source, m_copyAskedAt.msecsTo(m_clock->CurrentTime()));
    }
}

bool StationCapture::TakeClipboard()
{
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    // Without text or HTML the wait goes on; the flag makes the time-out end at once and pick text
    // 61311.
    if (!mime || !HtmlClipboardFormat::HasUsableFormat(*mime)) {
        m_state.noUsableFormat = true;
        return false;
    }
    // With both timers stopped and waitingCapture cleared, later clipboard changes and the
    // time-out leave this capture alone; it goes on in OnCaptureReady through a message with
    // wParam 0.
    m_clock->KillTimer(kTimeout);
    m_clock->KillTimer(kWaitingNotice);
    m_state.waitingCapture = false;
    PostWindowMessage(&m_station, WM_VOPA_CAPTUREREADY, 0, 0);
    return true;
}

void StationCapture::OnCopyTimeout()
{
    // Each extension below is granted at most once, since lateCopy and copyAgain mark it used; a
    // missing format skips them all.
    if (!m_state.lateCopy && !m_state.noUsableFormat) {
        const quint32 source = m_station.CaptureSource();
        // Something not copied yet is selected in the source: its copy may
        // still be in the making, as a browser's copy of a long page is.
        if (m_desktop->HoldsNewSelection(source)) {
            m_state.lateCopy = true;
            // The first 700 ms have already run, so the timer is rearmed for the rest, 10000 - 700
            // = 9300 ms, making the whole wait kLateCopyMs.
            m_clock->SetTimer(kTimeout, kLateCopyMs - kTimeoutMs);
            return;
        }
        // The selection captured last, still selected or cleared: the same
        // copy comes within twice the time it took then; none by then, and
        // nothing is selected.
        if (!m_state.copyAgain && m_desktop->HoldsCapturedSelection(source)) {
            // A last copy of 400 ms gives min(800 + 700, 10000) = 1500, rearmed for 800 ms more; a
            // source never timed reads 0, gives 700 and gets no extension.
            const qint64 wait = std::min<qint64>(2 * m_copyTookMs.value(source) + kTimeoutMs, kLateCopyMs);
            m_state.copyAgain = true;
            if (wait > kTimeoutMs) {
                m_clock->SetTimer(kTimeout, int(wait - kTimeoutMs));
                return;
            }
        }
        // A program whose clipboard another connection of its own holds
        // (Wine's, say): nothing else came, so its copy is the one.
        if (m_state.otherCopy && TakeClipboard())
            return;
    }
    // The text follows what went wrong: no usable format, a late copy that never came, else 61312.
    const int text = m_state.noUsableFormat ? 61311 : m_state.lateCopy ? kLateCopyText : 61312;
    m_state.waitingCapture = false;
    // These flags are cleared so the next capture starts from its defaults.
    m_state.wholePage = false;
    m_state.readAtOnce = false;
    m_state.ForgetCopyWait();
    FailCapture(LoadString(text));
}

void StationCapture::ShowWaitingNotice(const QString &text)
{
    ShowNotice(false, text, {}, NOTICEDATA::kWaitingPath);
}

void StationCapture::FailCapture(const QString &text)
{
    // Stops a pending waiting notice, so none can follow the failure.
    m_clock->KillTimer(kWaitingNotice);
    ShowNotice(false, text);
    if (m_station.IsOneShot())
        EndOneShot();
}

void StationCapture::OnTimer(int id)
{
    if (id == kTimeout) {
        OnCopyTimeout();
        return;
    }
    if (id == kWaitingNotice) {
        ShowWaitingNotice(LoadString(NOTICEDATA::kWaitingTextId));
        return;
    }
    // Mode 1 selects all and marks the whole page; mode 2 gives kind 0, any other mode kind 1; the
    // capture is of the window in front.
    if (id >= kCaptureMode && id <= kCaptureMode + 5) {
        const int mode = id - kCaptureMode;
        if (const auto active = m_desktop->ActiveWindow())
            m_station.SetCaptureSource(active->window);
        if (mode == 1)
            m_state.wholePage = true;
        m_state.readAtOnce = false;
        StartClipboardCapture(mode == 1, mode != 2, true);
        return;
    }
    if (id == kCopyKeys || id == kCopyKeys + 1) {
        // The keys go through a posted message to the station rather than from this handler;
        // wParam 1 means select all first.
        PostWindowMessage(&m_station, WM_VOPA_SENDCOPYKEYS, WPARAM(id - kCopyKeys), 0);
        return;
    }
    if (id == kImageAddress) {
        PostWindowMessage(&m_station, WM_VOPA_CAPTUREIMAGE, 0, 0);
        return;
    }
    if (id == kDailyUpdate) {
        DailyUpdate();
        return;
    }
    if (id == kHotKeyReleased) {
        OnKeyPoll();
        return;
    }
    if (id == FixedPhrases::kPasteTimer) {
        m_phrases->PastePending();
        return;
    }
    // Ids 40 to 42 map to the three messages in ChooseTargetBox's order.
    if (id >= kChooseBox && id < kChooseBox + 3) {
        static constexpr UINT messages[] = {WM_VOPA_CAPTUREREADY, WM_VOPA_CAPTUREIMAGE, WM_VOPA_IMAGERECEIVED};
        m_station.OpenBoxChooser(messages[id - kChooseBox]);
    }
}

void StationCapture::ChooseTargetBox(UINT message)
{
    if (__GetProfileInt(kSetting, QStringLiteral("FixTray"), 0) != 0) {
        // The chooser is skipped: the message returns with kFixedBox and lParam -1, which
        // OnCaptureReady accepts only from the fixed box.
        PostWindowMessage(&m_station, message, kFixedBox, -1);
        return;
    }
    // Any message other than the two named maps to offset 2.
    const int offset = message == WM_VOPA_CAPTUREREADY ? 0 : message == WM_VOPA_CAPTUREIMAGE ? 1 : 2;
    m_clock->SetTimer(kChooseBox + offset, kChooseBoxMs);
}

void StationCapture::NoteFirefox()
{
    const auto active = m_desktop->ActiveWindow();
    if (!active)
        return;
    // The class on Windows, or the class Firefox gives its windows on X11.
    if (active->title.contains(QLatin1String("Mozilla Firefox")))
        m_state.firefoxTitle = true;
    // Debian's Firefox is "firefox-esr".
    if (active->windowClass.contains(QLatin1String("MozillaUIWindowClass"))
        || active->windowClass.compare(QLatin1String("firefox"), Qt::CaseInsensitive) == 0
        || active->windowClass.compare(QLatin1String("firefox-esr"), Qt::CaseInsensitive) == 0)
        m_state.firefoxClass = true;
}

void StationCapture::OnCaptureReady(WPARAM wParam, LPARAM lParam)
{
    // readAtOnce saves straight away, without choosing a folder, into box 0.
    if (m_state.readAtOnce) {
        m_state.readAtOnce = false;
        SaveClipboard(false, 0);
        return;
    }
    // wParam 0 is the first pass, posted by TakeClipboard; the box answer comes back here with a
    // nonzero wParam.
    if (wParam == 0) {
        NoteFirefox();
        ChooseTargetBox(WM_VOPA_CAPTUREREADY);
        return;
    }
    // A negative box fails the capture unless it comes from the fixed box, where it passes on as
    // -1.
    if (lParam < 0 && wParam != kFixedBox) {
        FailCapture(LoadString(61318));
        return;
    }
    // Boxes above INT_MAX are clamped before narrowing from LPARAM.
    SaveClipboard(true, lParam < 0 ? -1 : int(qMin<LPARAM>(lParam, INT_MAX)));
}

void StationCapture::SaveClipboard(bool chooseFolder, int box)
{
    if (chooseFolder)
        m_station.GetSaveFolder(box);
    // m_nBusy stays raised until the lambda's EndSave, so during the head fetch new clipboard
    // captures are refused and a one-shot window stays open.
    BeginSave();
    m_clock->SetTimer(kWaitingNotice, kWaitingNoticeMs);
    ReadClipboard([this](const QString &readText, const QString &readHtml, const PageHead &head) {
        m_clock->KillTimer(kWaitingNotice);
        QString text = readText;
        QString html = readHtml;
        // For Firefox and feed captures both strings go by reference through the browser log
        // before saving.
        if (m_state.firefoxCapture || m_state.rssCapture)
            m_log->CaptureFromBrowserLog(text, html);
        // The title comes from FetchedTitle, for the address the HTML carries.
        m_saver.SaveCapture(text, html, 0, FetchedTitle(head, PageCharset::AddressOfHtml(html)));
        EndSave();
        if (m_station.IsOneShot())
            EndOneShot();
    });
}

void StationCapture::ReadClipboard(std::function<void(const QString &, const QString &, const PageHead &)> done)
{
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    // The text is read now, before any fetch, and handed on as this value.
    const QString text = mime && mime->hasText() ? mime->text() : QString();
    QByteArray format = mime ? HtmlClipboardFormat::FromMime(*mime) : QByteArray();
    // No HTML format: done runs at once with empty HTML and an empty head, so no fetch is made.
    if (format.isEmpty()) {
        done(text, {}, {});
        return;
    }
    CMultiLangageControl::CleanHtmlFormat(format);
    QString html;
    // Converted as UTF-8; the page's charset is declared in it only once the head fetch tells it.
    m_converter.ConvertHtmlToUnicode(QStringLiteral("utf-8"), format, html);
    // The lambda holds copies of text and html, since the fetch completes later on the event loop.
    FetchPageHead(PageCharset::AddressOfHtml(html), [this, text, html, done](const PageHead &head) {
        QString declared = html;
        PageCharset::AddPageCharsetMeta(declared, head.lookup);
        PageCharset::ResolveAsciiDeclaration(declared, m_converter);
        done(text, declared, head);
    });
}

bool StationCapture::Fetch(const QUrl &url, qint64 maxBytes, bool keepStart, int timeoutMs,
                           std::function<void(const PageFetcher::Reply &)> done)
{
    // An id of 0 is a refusal: nothing is stored, and the caller runs its own fallback, as
    // FetchPageHead does.
    const int id = m_fetcher.Fetch(url, maxBytes, keepStart, timeoutMs);
    if (id != 0)
        m_fetches.insert(id, std::move(done));
    return id != 0;
}

void StationCapture::FetchPageHead(const QString &address, std::function<void(const PageHead &)> done)
{
    // An origin names the site, not the page: its top page is another one.
    if (PageAddress::IsOriginOnly(address)) {
        done({});
        return;
    }
    const bool started = Fetch(QUrl(address), kPageHeadBytes, true, kPageHeadTimeoutMs,
                               [done](const PageFetcher::Reply &reply) {
                                   PageHead head;
                                   // A failed reply still calls done, with a default head.
                                   if (reply.ok) {
                                       head.lookup = PageCharset::FromResponse(reply.body, reply.contentType);
                                       head.body = reply.body;
                                       head.contentType = reply.contentType;
                                   }
                                   done(head);
                               });
    // A refused fetch answers at once with a default head, so done runs once either way.
    if (!started)
        done({});
}

void StationCapture::EndSave()
{
    --m_nBusy;
    // A one-shot that asked to end while this save ran ends now.
    if (m_bEnding)
        EndOneShot();
}

void StationCapture::OnFetched(const PageFetcher::Reply &reply)
{
    // take removes the callback, so each reply is handled once; a reply whose id is not stored is
    // ignored.
    const auto done = m_fetches.take(reply.id);
    if (done)
        done(reply);
}

QString StationCapture::FetchedTitle(const PageHead &head, const QString &address)
{
    // Only addresses starting with http, in any case, get a title.
    if (!address.startsWith(QLatin1String("http"), Qt::CaseInsensitive))
        return {};
    // A title is only ever the captured page's, and the browser's window
    // names it: Chromium's copies carry none either, and an origin (all
    // Firefox may tell) names no page.
    if (!m_state.firefoxTitle || !m_state.firefoxClass)
        return pageTitleOfWindow(SourceTitle()).value_or(QString());
    if (PageAddress::IsOriginOnly(address)) {
        // The Firefox marks are cleared whenever they lead to a title; they are kept only when the
        // head lookup failed.
        m_state.firefoxTitle = m_state.firefoxClass = false;
        return pageTitleOfWindow(SourceTitle()).value_or(QString());
    }
    if (!head.lookup.ok)
        return {};
    m_state.firefoxTitle = m_state.firefoxClass = false;
    // Both marks set and a full address: the title is read from the fetched head's body.
    return PageCharset::TitleOfPage(head.body, head.contentType, m_converter);
}

void StationCapture::EndOneShot()
{
    // The image step of the page saved last still runs: the window waits.
    m_bEnding = true;
    // m_bEnding stays set, so EndSave and the image step's finished handler call back here.
    if (m_nBusy > 0 || m_images->IsBusy())
        return;
    m_station.close();
}

void StationCapture::DailyUpdate()
{
    // Rearmed first, so the check recurs every minute whatever it decides.
    m_clock->SetTimer(kDailyUpdate, kDailyUpdateMs);
    const QString today = dayOf(m_clock->CurrentTime());
    // Skipped while the option is off or today was already handled; since the constructor stores
    // the start day, the first start comes in the first minute after a later local midnight.
    if (__GetProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 1) == 0 || today == m_strCheckDate)
        return;
    // The tool starts only when no window of its class exists; either way the day is marked done.
    if (!FindWindow(VopaNames::kRennowClass))
        StartProgram(VopaNames::kRennowProgram, {VopaSwitches::kRennowVersion + VopaNames::kEdition});
    m_strCheckDate = today;
}
