#pragma once

#include "platform/net/InetCallback.h"
#include "platform/net/ModuleInetLoader.h"

#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class CEditAdBarFrame;
class OutsideHost;

// The news ticker: one entry at a time from the ticker server's entry file,
// changing every minute. The bar exists only when Setting/ShowAdBar is set,
// and fetches only when a ticker server is configured (Network/TickerHost);
// without one it shows the offline entries. With no entry at all it says
// so in its place. The server's files come
// over https, asynchronously, through the net module, which the first fetch
// loads (a module that cannot be loaded is a failed fetch); a body above the
// cap is a failure; the entry file is written atomically with the server's
// time stamp as its time.
class CEditAdBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr qint64 kMaxFile = 1024000;
    static constexpr int kHeight = 20;
    static const QString kNoTime;   // "00000000000000": no stamp from the server
    static const QString kNoFile;   // "99999999999999": no local entry file

    // data: the folder of "AdData.txt" (made when missing); offline: where
    // "AdDataOffline.txt" is looked for first. Empty: the defaults (the
    // application-data "Vopa Data" folder and the program folder).
    CEditAdBar(OutsideHost *host, QWidget *parent = nullptr, const QString &data = {}, const QString &offline = {});
    ~CEditAdBar() override;

    // Shows the entry step away, at most once per 10 seconds.
    void Advance(bool force, int step);
    void ShowEntry(bool force, int step);
    void LayoutControls(int frame);
    void StartDownload();
    // The headline's click: only http and https addresses leave.
    void OpenUrl(const QString &address);
    // "×": the bar is gone until ShowAdBar is set again.
    void CloseBar();

    bool LoadOnlineEntries();
    bool LoadOfflineEntries();
    // Reads an entry file into list: FALSE when it is missing (list kept)
    // or unreadable (list emptied).
    static bool ReadEntries(const QString &path, QStringList &list);
    // The lines of an entry file: breaks at CR LF when one follows, else LF,
    // else CR; empty lines skipped, each trimmed of blanks and U+3000.
    static QStringList SplitEntries(const QString &text);
    static QStringList SplitFields(const QString &entry);
    // The server's time stamp without its separators and line breaks.
    static QString CleanTimeStamp(const QString &text);

    CEditAdBarFrame *Frame(int id) const;
    const QStringList &OnlineEntries() const { return m_online; }
    const QStringList &OfflineEntries() const { return m_offline; }
    int AdIndex() const { return m_nAdIndex; }
    const QString &AdTime() const { return m_strAdTime; }
    bool IsDownloading() const { return m_loader.IsBusy(); }
    bool IsFirstCyclePending() const { return m_bFirstCycle; }
    bool LastFetchSucceeded() const { return m_bLastFetch; }
    int RetryInterval() const { return m_timers[0].interval(); }
    QString LocalEntryPath() const;

signals:
    // A download cycle has been handled.
    void cycleDone();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Cycle { Idle, Time, Data };

    void Fetch(const QString &name);
    void OnFetched(int statusCode);
    void OnTimeFetched(bool ok);
    void OnDataFetched(bool ok);
    void FinishCycle();
    // An entry's five fields in their items.
    void ShowFields(const QStringList &fields);
    void OnDownloadDone();
    QString OfflinePath() const;

    OutsideHost *const m_host;
    QString m_strDataFolder;
    QString m_strOfflineFolder;
    QString m_strHost;
    QStringList m_online;
    QStringList m_offline;
    int m_nAdIndex = 1;
    QString m_strAdTime;
    QString m_strStamp;
    QString m_strFileTime;
    CEditAdBarFrame *m_left;
    CEditAdBarFrame *m_right;
    bool m_bFirstCycle = true;
    bool m_bAdvanceGuard = false;
    bool m_bDownloadGuard = false;
    bool m_bLastFetch = false;
    bool m_bNewData = false;
    Cycle m_cycle = Cycle::Idle;
    // Timers 1 (next download), 2 (next entry), 3 (advance guard), 4
    // (download guard).
    QTimer m_timers[4];
    InetCallback m_sink;
    ModuleInetLoader m_loader{2};
};
