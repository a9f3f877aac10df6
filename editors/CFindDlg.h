#pragma once

#include "common/WinTypes.h"
#include "platform/gui/DialogUnits.h"
#include "store/FindPattern.h"
#include "store/PaperSearch.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

class BatchSearchThread;
class CEditEx;
class CFindResultBox;
class FindHost;
class IPageFind;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The main program's one find-and-replace window: modeless, owned by the
// frame, in three layouts (compact find, replace, and the result list of
// the batch search). It keeps the search options (in the settings at once),
// the histories of search and replacement texts, and the text and options
// of the last search, which F3 and Shift+F3 reuse after the window closed.
//
// Find next and previous continue into the following papers and boxes;
// replace asks hit by hit (CFindReplaceDlg) in a loop or replaces all hits
// as one undo step; the batch search runs on a worker (BatchSearchThread)
// and fills the result list, whose rows open their papers and find their
// hits again. In the browser the searches go through IPageFind and go on
// when its answers come.
class CFindDlg : public QDialog
{
    Q_OBJECT

public:
    // Controls of the window, by number.
    enum Control {
        IDC_FIND_TEXT = 1000, IDC_REPLACE_TEXT = 1131, IDC_FIND_UP = 1225, IDC_FIND_DOWN = 1,
        IDC_BATCH = 1092, IDC_REPLACE_ALL = 1228, IDC_CONTINUE = 1226, IDC_PLAIN = 1449, IDC_UPLOW = 1438,
        IDC_FULLHALF = 1439, IDC_REGEX = 1450, IDC_ADVANCED = 1468, IDC_SUBDIR = 1229, IDC_DEPTH = 1283,
        IDC_SOURCE = 1227, IDC_DATE = 1442, IDC_DATE_START = 1447, IDC_DATE_END = 1448, IDC_HINT = 1272,
        IDC_RESULTS = 1099, IDC_PROGRESS = 1161, IDC_ALL_BOXES = 1469, IDC_UNSEARCHED = 1470,
    };

    explicit CFindDlg(FindHost *host);
    ~CFindDlg() override;

    // A length of the layout's plan in this window's pixels: the plan's
    // pixels are the template's dialog units at 96 dots per inch, so they
    // grow with the screen's dots and with the dialog's font.
    int ScaleX(int n) const;
    int ScaleY(int n) const;

    BOOL IsResultMode() const { return m_nLayoutMode == 2; }
    BOOL IsSearching() const { return m_bSearching; }
    void SetLayout(BOOL result);
    void SetReplaceLayout();

    // Commands 33001 (F3) and 33000 (Shift+F3): the last search again, or a
    // beep when there was none.
    void OnFindNextCommand();
    void OnFindPreviousCommand();
    // The stored find text is not empty.
    bool HasFindText() const { return !m_strFindText.isEmpty(); }
    bool LastWasReplace() const { return m_bLastReplace; }

    // The next or previous hit in the open paper, continuing into other
    // papers and boxes when allowed; TRUE when a hit was shown (or the
    // browser was asked for one).
    BOOL FindNext(BOOL allowContinue);
    BOOL FindPrevious(BOOL allowContinue);

    // Buttons.
    void OnOK();
    void OnFindUp();
    void OnBatchSearch();
    void OnReplaceAll();
    void OnCancel();
    void OnResultDblClk();

    CFindResultBox *ResultList() const { return m_list; }
    QComboBox *FindTextBox() const { return m_findBox; }
    QComboBox *ReplaceTextBox() const { return m_replaceBox; }

protected:
    void reject() override { OnCancel(); }
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // --- the window (CFindDlg.cpp)
    void CreateControls();
    void InitDialog();
    // Places a control at a position and size of the plan.
    void Place(QWidget *control, int x, int y, int cx, int cy);
    void PlaceCompactControls();
    void PlaceResultList();
    void FixCompactSize();
    void OnToggleAdvanced();
    void ApplyAdvanced();
    void OnContinueCheck();
    void OnSubBoxCheck();
    void OnDateCheck();
    void OnOptionCheck();
    void OnModeRadio(bool regex);
    void OnDateChange(QDateEdit *picker, const QString &key, QString &member);
    void ApplyTranslucency();
    void LoadHistory();
    void SaveHistory();
    void UpdateData();
    void StartFindButtons(bool down);
    bool SourceFlag() const;
    FindOptions Options() const;
    bool DateFilterOn() const { return m_bHighMode && m_bFindTime; }

    // --- searching (CFindDlgSearch.cpp)
    BOOL Find(bool down, BOOL allowContinue);
    bool FindInEditor(const FindPattern &pattern, bool down);
    void FindInBrowser(IPageFind *finder, bool down, BOOL allowContinue);
    BOOL Continue(bool down, BOOL allowContinue);
    bool IsOpenPaperHtml() const;
    bool CanReplace(bool inBrowser);
    void ReplaceSeries(const FindPattern &pattern, bool down);
    void ReplaceInBrowser(IPageFind *finder, bool down);
    void ReplaceAll();
    int AskReplace();
    void OnBatchRows(const QList<FINDDATA> &rows);
    void OnBatchDone(int hits, bool stopped, int nonUtf8Names);
    void ShowEditorHit(int row, int paperRow);
    void SelectBrowserHit(const FINDDATA &row, const QString &text, const QString &path);
    void ShowPendingBrowserHit();
    // The phrase of a several-word search to select in the page, and which
    // occurrence of it; empty when the hit is not found.
    QPair<QString, int> BuildBrowserPhrase(const QString &text, const QString &path, int hitNo);
    void EndBatchThread();

    FindHost *m_host;
    DialogUnits m_units;

    // Controls
    CFindResultBox *m_list = nullptr;
    QProgressBar *m_progress = nullptr;
    // Below the result list: the files a batch search could not search.
    QLabel *m_unsearchedNote = nullptr;
    QLabel *m_findLabel = nullptr;
    QComboBox *m_findBox = nullptr;
    QLabel *m_replaceLabel = nullptr;
    QComboBox *m_replaceBox = nullptr;
    QPushButton *m_upButton = nullptr;
    QPushButton *m_downButton = nullptr;
    QPushButton *m_batchButton = nullptr;
    QPushButton *m_replaceAllButton = nullptr;
    QGroupBox *m_continueGroup = nullptr;
    QCheckBox *m_continueCheck = nullptr;
    QGroupBox *m_modeGroup = nullptr;
    QRadioButton *m_plainRadio = nullptr;
    QCheckBox *m_caseCheck = nullptr;
    QCheckBox *m_widthCheck = nullptr;
    QRadioButton *m_regexRadio = nullptr;
    QPushButton *m_advancedButton = nullptr;
    QLabel *m_advancedLabel = nullptr;
    QGroupBox *m_targetGroup = nullptr;
    QCheckBox *m_subDirCheck = nullptr;
    QSpinBox *m_depthSpin = nullptr;
    QLabel *m_levelLabel = nullptr;
    QCheckBox *m_sourceCheck = nullptr;
    QGroupBox *m_narrowGroup = nullptr;
    QCheckBox *m_allBoxesCheck = nullptr;
    QCheckBox *m_dateCheck = nullptr;
    QDateEdit *m_startPicker = nullptr;
    QLabel *m_tildeLabel = nullptr;
    QDateEdit *m_endPicker = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_hint = nullptr;

    // State
    int m_bSearching = 0;
    int m_bContinueForced = 0;
    int m_bFindContinue = 0;
    QPoint m_position;
    QRect m_result;             // ResultX, ResultY, ResultCX, ResultCY
    QRect m_resultKept;         // the result layout's place and size as kept
    QRect m_resultPlaced;       // where they put it on this day's screens
    QSize m_compact{613, 207};
    int m_bReplaceLayout = 0;
    int m_bLastReplace = 0;
    int m_nLayoutMode = 0;
    QString m_strFindText;
    QString m_strReplaceText;
    int m_bFindUpLow = 0;
    int m_bFindFullHalf = 0;
    int m_bFindSeiki = 0;
    int m_bFindTime = 0;
    int m_bHighMode = 0;
    QString m_strFindTimeStart;
    QString m_strFindTimeEnd;

    // The hit that waits for the page to load.
    int m_nPendingRow = -1;
    QString m_strPendingText;
    QString m_strPendingPath;
    QTimer m_pendingTimer;

    std::unique_ptr<BatchSearchThread> m_thread;
    // What the result caption names as searched: the box in use, or every box.
    QString m_strSearchedBoxes;
};
