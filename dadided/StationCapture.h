#pragma once

#include "dadided/CMultiLangageControl.h"
#include "dadided/CaptureHost.h"
#include "dadided/CaptureSaver.h"
#include "dadided/CaptureSequence.h"
#include "dadided/CaptureState.h"
#include "dadided/PageCharset.h"
#include "platform/net/http/PageFetcher.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>

class BrowserLog;
class CaptureClock;
class CaptureDesktop;
class CMainWnd;
class DroppedData;
class FixedPhrases;
class PageImages;

// The capture work of the station window: the clipboard capture of a
// selection, a timer state machine (the source window brought to the
// front, Ctrl+A and Ctrl+C typed into it, the clipboard's change awaited,
// time-outs, the box choice, the reading, the page's head fetched, the
// save, the notice), and the road of every other capture to its part:
// drops and images (DroppedData), browser logs (BrowserLog), fixed phrases
// and free text (FixedPhrases). Its clock and its desktop are given, so that
// tests can run it without an X server and without waiting.
class StationCapture : public QObject, public CaptureSequence, public CaptureHost
{
    Q_OBJECT

public:
    // Timers of the station window.
    enum Timer : int {
        kTimeout = 1,        // the clipboard did not change in time
        kCaptureMode = 10,   // 10 + mode: a capture message's capture starts
        kCopyKeys = 20,      // 20 + Ctrl+A: the copy keys are typed
        kImageAddress = 30,  // an image address waits for its box
        kChooseBox = 40,     // the box chooser opens
        kHotKeyReleased = 60, // is the hot key let go?
        kWaitingNotice = 70, // the capture has waited long enough to say so
        kDailyUpdate = 99,   // the daily start of the update tool
    };
    static constexpr int kTimeoutMs = 700;
    // A source that holds a new selection may still be making its copy: a
    // browser copies a long page in a second or more (Chromium 1.8 MB of
    // HTML in about 0.65 s, some 3 s on a busy machine), so ten seconds
    // leave room for a selection of some 10 MB.
    static constexpr int kLateCopyMs = 10000;
    // A wait of the capture (for the copy, for the page's head) longer than
    // this shows the waiting notice.
    static constexpr int kWaitingNoticeMs = 1000;
    // The notices of the waits (string numbers).
    static constexpr int kLateCopyText = 61350; // the copy did not come in time
    static constexpr int kRefusedText = 61352;  // the capture before is still running
    static constexpr int kCaptureModeMs = 200;
    static constexpr int kCopyKeysMs = 100;
    static constexpr int kChooseBoxMs = 100;
    static constexpr int kDailyUpdateMs = 60000;
    // A held hot key is asked after at this pace, for at most this long.
    static constexpr int kKeyPollMs = 20;
    static constexpr int kKeyReleaseWaitMs = 5000;
    // The fixed box: a box choice made by the settings.
    static constexpr WPARAM kFixedBox = 4649;

    // The page head: the start of a page, enough for its head.
    static constexpr qint64 kPageHeadBytes = 256 * 1024;
    static constexpr int kPageHeadTimeoutMs = 8000;

    StationCapture(CMainWnd &station, std::unique_ptr<CaptureClock> clock, std::unique_ptr<CaptureDesktop> desktop);
    ~StationCapture() override;

    // CaptureSequence
    void StartOneShot(const DadidedCommandLine &command) override;
    void OnCommand(int command) override;
    void AfterHotKey(std::function<void()> command) override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam, const QByteArray &data) override;

    // CaptureHost: the notices go through the station window.
    void ShowNotice(bool success, const QString &text = {}, const QString &detail = {},
                    const QString &path = {}) override;
    void ShowMessage(int stringId) override;
    QString SourceTitle() override;
    QDateTime Now() override;
    void PostRecentChanged() override;
    void StartPageImages(const PageImagesJob &job) override;

    // StartClipboardCapture: one capture of the selection of the capture
    // source (fromForeground: of the window in front).
    void StartClipboardCapture(bool ctrlA, int kind, bool fromForeground);
    // ChooseTargetBox: the fixed box, or the box chooser after a moment;
    // the answer comes back as message (1 or 4649, box).
    void ChooseTargetBox(UINT message);
    // The head of a page (its address, empty or refused: a failed lookup).
    struct PageHead
    {
        PageCharset::Lookup lookup;
        QByteArray body;
        QByteArray contentType;
    };
    // ReadClipboard: the text and the "HTML Format" of the clipboard, the
    // page's charset declaration put in once its head is fetched; done gets
    // both and the head.
    void ReadClipboard(std::function<void(const QString &text, const QString &html, const PageHead &head)> done);

    void FetchPageHead(const QString &address, std::function<void(const PageHead &)> done);
    // Any fetch of the capture work; false when the address is refused.
    bool Fetch(const QUrl &url, qint64 maxBytes, bool keepStart, int timeoutMs,
               std::function<void(const PageFetcher::Reply &)> done);
    // A save that waits for a fetch: no clipboard capture starts meanwhile,
    // and a one-shot window stays.
    void BeginSave() { ++m_nBusy; }
    void EndSave();
    // The title of the page a copy without one came from: fetched, when the
    // source is Firefox with the page's whole address; else the page's
    // title in the title of a browser's window (an origin alone is no
    // page); empty otherwise.
    QString FetchedTitle(const PageHead &head, const QString &address);

    CaptureState &State() { return m_state; }
    CaptureSaver &Saver() { return m_saver; }
    CaptureDesktop &Desktop() { return *m_desktop; }
    CaptureClock &Clock() { return *m_clock; }
    CMultiLangageControl &Converter() { return m_converter; }
    CMainWnd &Station() { return m_station; }
    FixedPhrases &Phrases() { return *m_phrases; }
    bool IsBusy() const { return m_nBusy > 0; }

    // A one-shot window goes once its capture, and the image step of its
    // page, are over.
    void EndOneShot();

    // Sets the Firefox marks from the window in front.
    void NoteFirefox();

private:
    void OnTimer(int id);
    void OnClipboardChanged();
    // Takes the clipboard as the copy when it offers text or HTML.
    bool TakeClipboard();
    void OnCopyTimeout();
    void ShowWaitingNotice(const QString &text);
    void OnCaptureReady(WPARAM wParam, LPARAM lParam);
    void SaveClipboard(bool chooseFolder, int box);
    void SendCopyKeys(bool selectAll);
    void FailCapture(const QString &text);
    void DailyUpdate();
    void OnKeyPoll();
    void OnFetched(const PageFetcher::Reply &reply);
    // Tells what of a saved page stayed on the web (its pictures, 61353;
    // its frames' contents, 61354), once the notice before has been seen.
    void TellLeftOnTheWeb(int textId, int count);

    CMainWnd &m_station;
    std::unique_ptr<CaptureClock> m_clock;
    std::unique_ptr<CaptureDesktop> m_desktop;
    CaptureState m_state;
    CMultiLangageControl m_converter;
    CaptureSaver m_saver;
    PageFetcher m_fetcher;
    std::unique_ptr<PageImages> m_images;
    std::unique_ptr<DroppedData> m_drops;
    std::unique_ptr<BrowserLog> m_log;
    std::unique_ptr<FixedPhrases> m_phrases;
    QHash<int, std::function<void(const PageFetcher::Reply &)>> m_fetches;
    QSet<QString> m_toldPages; // pages whose pictures left on the web are told
    int m_followsShownMs = 0; // the notice told now waits for the one before to be seen that long
    QString m_strCheckDate;
    std::function<void()> m_hotKeyCommand; // waits for its key to be let go
    int m_nKeyPollsLeft = 0;
    int m_nBusy = 0;
    // When the copy keys went, and how long each source's last copy took
    // from them, by source window.
    QDateTime m_copyAskedAt;
    QHash<quint32, qint64> m_copyTookMs;
    bool m_bEnding = false;
};
