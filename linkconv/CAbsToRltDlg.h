#pragma once

#include "common/WinTypes.h"
#include "linkconv/MarliskCommandLine.h"
#include "platform/gui/Prompt.h"
#include "platform/ipc/IpcMessage.h"
#include "store/codec/CTextCodeConverter.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class CFileBox;
class CFileDropTarget;
class ConvertWorker;
class IpcEndpoint;
class QLabel;
class QPushButton;
class QTabBar;

// The link converter's dialog "HTML変換": the list of pages, one tab per
// mode (relative image paths, the Internet zone mark), the run and stop
// button and the summary of the results. Each run converts on a worker
// thread; the dialog owns the list, its results and the counters.
class CAbsToRltDlg : public QDialog, public CTextCodeConverter
{
    Q_OBJECT

public:
    explicit CAbsToRltDlg(const MarliskCommandLine &commandLine, QWidget *parent = nullptr);
    ~CAbsToRltDlg() override;

    // Adds an HTML page to the list; false for any other name.
    BOOL AddFile(const QString &path);
    // Reads a list file: a regular file of this user, read whole as UTF-16LE,
    // then deleted; its HTML lines are added. False when it cannot be read
    // (it then stays).
    bool ReadListFile(const QString &path);
    // The mode follows the selected tab; every result and counter goes.
    void RefreshTab();
    // The run and stop button.
    void OnOK();

    // Messages from other programs.
    void OnConvActivate(WPARAM topmost);
    // A new list in the runtime folder (read 1) for the mode given, or only
    // the wish to see the dialog (read 0).
    void OnConvList(WPARAM relative, LPARAM read);
    void OnConvLanguage();

    // The summary of the results and the closing message of a run.
    static QString Summary(const std::vector<int> &counts);
    struct FinalMessage
    {
        int id;
        Prompt::Icon icon;
    };
    static FinalMessage FinalMessageOf(bool stopped, bool error, const std::vector<int> &counts);

    // What the tests look at.
    CFileBox *Files() const { return m_lstFiles; }
    QTabBar *Tabs() const { return m_wndTab; }
    QString TitleText() const;
    QString SummaryText() const;
    bool IsBusy() const { return m_bBusy != 0; }
    bool IsRunning() const { return m_pWorker != nullptr; }
    int Mode() const { return m_nMode; }
    const std::vector<int> &Counts() const { return m_nResultCount; }
    QString RunButtonText() const;
    const QString &ListText() const { return m_strListText; }
    IpcEndpoint *Endpoint() const { return m_endpoint; }

    // Starting the converter again (restart on a language change): the
    // application lets the new instance through and starts it.
    using Restarter = std::function<bool(const QStringList &arguments)>;
    void SetRestarter(Restarter restarter) { m_restart = std::move(restarter); }

signals:
    // A run ended and its summary and message are out.
    void RunFinished();

protected:
    bool event(QEvent *event) override;
    void done(int result) override;

private:
    void BuildControls();
    void ReadCommandLineFile();
    void StartConversion();
    void OnConvProgress(int index, int result);
    void OnConvDone(bool stopped, bool error);
    // Ends a running worker and waits for it, within a bound.
    void StopWorker();
    void SelectModeTab(int mode);

    const MarliskCommandLine m_commandLine;
    QString m_strListText;
    int m_bBusy = 0;
    std::vector<int> m_nResultCount = std::vector<int>(10, 0);
    QString m_strCmdFile;
    CFileDropTarget *m_dropTarget = nullptr;
    int m_nMode = 1;
    QTabBar *m_wndTab = nullptr;
    CFileBox *m_lstFiles = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_run = nullptr;
    std::unique_ptr<ConvertWorker> m_pWorker;
    IpcEndpoint *m_endpoint = nullptr;
    Restarter m_restart;
};
