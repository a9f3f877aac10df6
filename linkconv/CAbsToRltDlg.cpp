/*
 * Runs the link converter's dialog: pages come from the command line or from list files, and each
 * run hands the listed paths to a ConvertWorker thread. The worker's per-file and end signals
 * arrive queued; they count each result code in m_nResultCount, mark the list, and at the end
 * build the summary and one closing message. Messages from other programs reach event() as
 * WindowMessageEvents and raise the dialog, read a new list or restart for a language change.
 * Closing and restarting both stop the worker first, waiting within a bound.
 */
#include "linkconv/CAbsToRltDlg.h"

#include "common/MarliskList.h"
#include "common/Names.h"
#include "common/StringTable.h"
#include "linkconv/CFileBox.h"
#include "linkconv/CFileDropTarget.h"
#include "linkconv/ConvertWorker.h"
#include "linkconv/PageLibrary.h"
#include "platform/ProgramFolder.h"
#include "platform/gui/PageTurnKeys.h"
#include "platform/ipc/HandOffFile.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/WindowMessageEvent.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>

namespace {

// Ids looked up through LoadString; the last five are the closing messages that FinalMessageOf
// picks from.
constexpr int kAppTitleId = 57344;
constexpr int kRestartQuestionId = 57345;
constexpr int kRelativeTabId = 57346;
constexpr int kZoneTabId = 57347;
constexpr int kRelativeTitleId = 57348;
constexpr int kZoneTitleId = 57349;
constexpr int kZoneExplanationId = 57350;
constexpr int kRunId = 57351;
constexpr int kStoppedId = 2;
constexpr int kNoImageFolderId = 3;
constexpr int kPartlyDoneId = 4;
constexpr int kNotDoneId = 5;
constexpr int kDoneId = 6;

// A worker finishes the file in progress before it stops; closing waits
// this long for it.
constexpr unsigned long kJoinBoundMs = 30000;

// Used where the main program is not beside the converter.
const QString kOwnZoneExplanation = QStringLiteral(
    "以前のバージョンで取り込んだHTMLファイルは[ローカルコンピュータ]ゾーンの扱いとなっており、"
    "\"悪意のあるコード\"が含まれている場合に、パソコンが不正に制御されてしまう可能性があります。\n"
    "よりセキュリティレベルの高い[インターネット]ゾーンのファイルとして扱われるように変換します。");

} // namespace

// Order matters here. The list is filled before the tabs exist, and currentChanged is connected
// only after m_nMode is read from tab 0, so the first RefreshTab is called by hand. With neither
// only-switch, Zone is inserted first and then Relative at index 0, giving tabs Relative, Zone
// with Relative current, so the mode starts as relative.
CAbsToRltDlg::CAbsToRltDlg(const MarliskCommandLine &commandLine, QWidget *parent)
    : QDialog(parent)
    , CTextCodeConverter(CodecOptions::linkConverter())
    , m_commandLine(commandLine)
    , m_strCmdFile(commandLine.file)
{
    setWindowTitle(QStringLiteral("HTML変換"));
    BuildControls();
    ReadCommandLineFile();
    m_dropTarget = new CFileDropTarget(*this);
    m_dropTarget->Register(this);
    if (m_commandLine.zoneOnly) {
        m_wndTab->addTab(LoadString(kZoneTabId));
        m_wndTab->setTabData(0, ConvertWorker::Zone);
    } else if (m_commandLine.relativeOnly) {
        m_wndTab->addTab(LoadString(kRelativeTabId));
        m_wndTab->setTabData(0, ConvertWorker::Relative);
    } else {
        SelectModeTab(ConvertWorker::Zone);
        SelectModeTab(ConvertWorker::Relative);
    }
    m_nMode = m_wndTab->tabData(0).toInt();
    connect(m_wndTab, &QTabBar::currentChanged, this, &CAbsToRltDlg::RefreshTab);
    RefreshTab();

    // Registered last, so a message reaching event() finds every control built.
    m_endpoint = new IpcEndpoint(VopaNames::kMarliskClass, windowTitle(), this, this);
    // Any other message number is refused; event() also ignores numbers it does not know.
    m_endpoint->setAcceptedMessages({WM_VOPA_CONVACTIVATE, WM_VOPA_CONVLIST, WM_VOPA_CONVLANGUAGE});
}

CAbsToRltDlg::~CAbsToRltDlg()
{
    // Stops the worker and cuts its signals to this dialog before the widgets they touch are
    // destroyed.
    StopWorker();
}

void CAbsToRltDlg::BuildControls()
{
    m_wndTab = new QTabBar(this);
    m_wndTab->setDrawBase(true);
    new PageTurnKeys(m_wndTab);
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(32, 32));
    m_title = new QLabel(this);
    m_title->setWordWrap(true);
    m_lstFiles = new CFileBox(this);
    m_summary = new QLabel(this);
    m_summary->setWordWrap(true);
    m_summary->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_summary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_summary->setMinimumHeight(130);
    m_run = new QPushButton(LoadString(kRunId), this);
    m_run->setDefault(true);
    // Stays off until AddFile puts the first page in the list.
    m_run->setEnabled(false);
    auto *close = new QPushButton(QStringLiteral("終了"), this);
    // The same button runs and stops; OnOK decides by whether a worker exists.
    connect(m_run, &QPushButton::clicked, this, &CAbsToRltDlg::OnOK);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_wndTab, 0, 0, 1, 3);
    grid->addWidget(icon, 1, 0, Qt::AlignTop);
    grid->addWidget(m_title, 1, 1);
    grid->addWidget(m_run, 1, 2, Qt::AlignTop);
    grid->addWidget(m_lstFiles, 2, 0, 1, 2);
    grid->addWidget(close, 2, 2, Qt::AlignTop);
    grid->addWidget(m_summary, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    resize(430, 400);
}

QString CAbsToRltDlg::TitleText() const { return m_title->text(); }
QString CAbsToRltDlg::SummaryText() const { return m_summary->text(); }
QString CAbsToRltDlg::RunButtonText() const { return m_run->text(); }

BOOL CAbsToRltDlg::AddFile(const QString &path)
{
    if (!MarliskList::IsHtmlPath(path))
        return FALSE;
    m_lstFiles->AddPath(path);
    // Enabled when the list goes from empty to one page; later adds leave it as it is.
    if (m_lstFiles->count() == 1)
        m_run->setEnabled(true);
    return TRUE;
}

void CAbsToRltDlg::ReadCommandLineFile()
{
    const QString &file = m_strCmdFile;
    // Only a path holding both a dot and a slash is looked at, so an empty or bare name is
    // ignored. An HTML path is added; otherwise the file is read only when its name equals the
    // list name, in any case.
    if (!file.contains(QLatin1Char('.')) || !file.contains(QLatin1Char('/')))
        return;
    if (MarliskList::IsHtmlPath(file)) {
        AddFile(file);
        return;
    }
    if (QFileInfo(file).fileName().compare(VopaNames::kMarliskList, Qt::CaseInsensitive) == 0)
        ReadListFile(file);
}

bool CAbsToRltDlg::ReadListFile(const QString &path)
{
    // The file is deleted once read, so a second read of the same path fails and adds nothing. Its
    // text is appended to m_strListText so a restart can write every list received back into one
    // file.
    const std::optional<QByteArray> bytes = HandOffFile::read(path);
    if (!bytes)
        return false;
    HandOffFile::remove(path);
    const QString text = MarliskList::Decode(*bytes);
    m_strListText += text;
    // AddFile filters again, so non-HTML lines never reach the list.
    for (const QString &page : MarliskList::HtmlPaths(text))
        AddFile(page);
    return true;
}

void CAbsToRltDlg::SelectModeTab(int mode)
{
    for (int i = 0; i < m_wndTab->count(); ++i) {
        if (m_wndTab->tabData(i).toInt() == mode) {
            m_wndTab->setCurrentIndex(i);
            return;
        }
    }
    // The relative mode comes first.
    const int at = mode == ConvertWorker::Relative ? 0 : m_wndTab->count();
    m_wndTab->insertTab(at, LoadString(mode == ConvertWorker::Relative ? kRelativeTabId : kZoneTabId));
    m_wndTab->setTabData(at, mode);
    m_wndTab->setCurrentIndex(at);
}

void CAbsToRltDlg::RefreshTab()
{
    // With one tab the mode stays as the constructor set it; with two it follows the current tab.
    if (m_wndTab->count() > 1)
        m_nMode = m_wndTab->tabData(m_wndTab->currentIndex()).toInt();
    if (m_nMode == ConvertWorker::Relative) {
        m_title->setText(LoadString(kRelativeTitleId));
        m_summary->clear();
    } else {
        m_title->setText(LoadString(kZoneTitleId));
        // The string-table text is used only when the main program is found in the program folder;
        // otherwise the built-in text is used.
        const bool mainProgramHere = QFileInfo::exists(ProgramPath(VopaNames::kVopaProgram));
        m_summary->setText(mainProgramHere ? LoadString(kZoneExplanationId) : kOwnZoneExplanation);
    }
    // Switching tabs drops earlier results: the list marks and every counter return to zero.
    m_lstFiles->ClearResults();
    std::fill(m_nResultCount.begin(), m_nResultCount.end(), 0);
}

void CAbsToRltDlg::OnOK()
{
    // While a worker exists the button means stop. RequestStop goes out only once because m_bBusy
    // is cleared here, and the worker and button text stay until OnConvDone.
    if (m_pWorker) {
        // Stopping: the button turns back when the run has ended.
        if (m_bBusy)
            m_pWorker->RequestStop();
        m_bBusy = 0;
        return;
    }
    StartConversion();
}

void CAbsToRltDlg::StartConversion()
{
    std::vector<ConvertWorker::Item> items;
    for (int row = 0; row < m_lstFiles->count(); ++row)
        items.push_back({row, m_lstFiles->PathAt(row), m_lstFiles->ResultAt(row)});
    // Only the relative mode needs the central image folder; zone runs get an empty string.
    const QString central = m_nMode == ConvertWorker::Relative ? PageLibrary::CentralImageFolder() : QString();
    m_pWorker = std::make_unique<ConvertWorker>(m_nMode, std::move(items), central);
    // Queued, so these slots run on the dialog's thread while the worker thread emits.
    connect(m_pWorker.get(), &ConvertWorker::FileDone, this, &CAbsToRltDlg::OnConvProgress, Qt::QueuedConnection);
    connect(m_pWorker.get(), &ConvertWorker::RunDone, this, &CAbsToRltDlg::OnConvDone, Qt::QueuedConnection);
    m_bBusy = 1;
    m_run->setText(QStringLiteral("停止"));
    setCursor(Qt::BusyCursor);
    m_pWorker->start();
}

void CAbsToRltDlg::OnConvProgress(int index, int result)
{
    // Only codes 0 to 9 fit the ten counters; others go uncounted. A missing image folder is only
    // counted: its row keeps its mark and is not selected.
    if (result >= 0 && result < int(m_nResultCount.size()))
        ++m_nResultCount[size_t(result)];
    if (result == PageLibrary::kNoImageFolder)
        return;
    m_lstFiles->SetResult(index, result);
    m_lstFiles->setCurrentRow(index);
}

void CAbsToRltDlg::OnConvDone(bool stopped, bool error)
{
    if (m_pWorker) {
        // Joins the thread so the worker object is deleted only after its run has returned.
        m_pWorker->wait();
        m_pWorker.reset();
    }
    m_run->setText(LoadString(kRunId));
    m_bBusy = 0;
    unsetCursor();
    m_lstFiles->viewport()->update();
    // Counters are reset only by RefreshTab, not at a run's start, so they add up over every run
    // since the last tab change.
    m_summary->setText(Summary(m_nResultCount));
    const FinalMessage message = FinalMessageOf(stopped, error, m_nResultCount);
    Prompt::Message(this, message.icon, LoadString(message.id), LoadString(kAppTitleId));
    emit RunFinished();
}

QString CAbsToRltDlg::Summary(const std::vector<int> &counts)
{
    // One line per code with a nonzero count, in this fixed order, after the heading. For example,
    // 3 converted and 1 failed give the heading plus two lines; counts needs an entry for each
    // code listed.
    const std::pair<int, const char16_t *> lines[] = {
        {PageLibrary::kConverted, u"(完了)：変換に成功しました。\n"},
        {PageLibrary::kNoImages, u"(画像なし)：画像が含まれていないか、すでに変換済みです。\n"},
        {PageLibrary::kFailed, u"(失敗)：ファイルの書き込みが禁止されています。\n"},
        {PageLibrary::kAlreadyConverted, u"(変換済み)：ファイルはすでに正しく変換されています。\n"},
        {PageLibrary::kNotHtml, u"(不正)：ファイルは正しいHTMLではありません。\n"},
    };
    QString summary = QStringLiteral("【結果の説明】\n");
    for (const auto &[code, line] : lines) {
        if (counts[size_t(code)] > 0)
            summary += QString::fromUtf16(line);
    }
    return summary;
}

CAbsToRltDlg::FinalMessage CAbsToRltDlg::FinalMessageOf(bool stopped, bool error, const std::vector<int> &counts)
{
    const auto count = [&](int code) { return counts[size_t(code)]; };
    // Priority order: a stop beats everything, then any page lacking the image folder, then a
    // worker error, then no failed page means done. For example, 2 converted and 1 failed give
    // kPartlyDoneId, while 1 failed and 2 not-HTML give kNotDoneId.
    if (stopped)
        return {kStoppedId, Prompt::InformationIcon};
    if (count(PageLibrary::kNoImageFolder) > 0)
        return {kNoImageFolderId, Prompt::NoIcon};
    if (error)
        return {kNotDoneId, Prompt::NoIcon};
    if (count(PageLibrary::kFailed) == 0)
        return {kDoneId, Prompt::InformationIcon};
    if (count(PageLibrary::kConverted) > 0 || count(PageLibrary::kNoImages) > 0
        || count(PageLibrary::kAlreadyConverted) > 0)
        return {kPartlyDoneId, Prompt::InformationIcon};
    return {kNotDoneId, Prompt::NoIcon};
}

void CAbsToRltDlg::OnConvActivate(WPARAM topmost)
{
    // Ignored unless the converter was started with a mode switch.
    if (!m_commandLine.HasModeSwitch())
        return;
    // wParam 1 keeps the dialog on top and any other value clears it. Changing a window flag hides
    // a shown widget, so show() must follow.
    setWindowFlag(Qt::WindowStaysOnTopHint, topmost == 1);
    show();
    raise();
    activateWindow();
}

void CAbsToRltDlg::OnConvList(WPARAM relative, LPARAM read)
{
    // Pages are added even during a run, but the tab changes only when a list was read and no run
    // is going. With read 0 the dialog is only raised.
    if (read == 1 && ReadListFile(HandOffFile::path(VopaNames::kMarliskList)) && !m_pWorker)
        SelectModeTab(relative == 1 ? ConvertWorker::Relative : ConvertWorker::Zone);
    show();
    raise();
    activateWindow();
}

void CAbsToRltDlg::OnConvLanguage()
{
    // Nothing happens unless the user answers yes.
    if (!Prompt::AskYesNo(this, LoadString(kRestartQuestionId), Prompt::Yes, LoadString(kAppTitleId)))
        return;
    QString file = m_strCmdFile;
    // Lists already received are written again as one hand-off list so the new instance gets them
    // all; if writing fails, the command-line file is passed instead.
    if (!m_strListText.isEmpty()) {
        const QString list = HandOffFile::path(VopaNames::kMarliskList);
        if (HandOffFile::create(list, MarliskList::Encode(m_strListText)))
            file = list;
    }
    StopWorker();
    // The new instance must find no converter running.
    m_endpoint->unregister();
    // The restarter from the application releases the single-instance guard and then starts the
    // new process. The dialog closes anyway, even with no restarter set or a failed start.
    if (m_restart)
        m_restart(m_commandLine.Arguments(file));
    reject();
}

void CAbsToRltDlg::StopWorker()
{
    if (!m_pWorker)
        return;
    m_pWorker->RequestStop();
    m_pWorker->disconnect(this);
    // A worker that ends within the bound is deleted here.
    if (m_pWorker->wait(kJoinBoundMs)) {
        m_pWorker.reset();
        return;
    }
    // A file that takes longer still finishes on its own; the thread object
    // goes when it does.
    ConvertWorker *late = m_pWorker.release();
    // Already disconnected from this dialog, the released worker deletes itself when its thread
    // ends.
    connect(late, &QThread::finished, late, &QObject::deleteLater);
}

void CAbsToRltDlg::done(int result)
{
    // Every close passes here, so a running worker is told to stop and joined within the bound
    // before the dialog finishes.
    StopWorker();
    m_bBusy = 0;
    QDialog::done(result);
}

bool CAbsToRltDlg::event(QEvent *event)
{
    // Only window-message events are taken here; every one of them, known or not, counts as
    // handled.
    if (event->type() != WindowMessageEvent::eventType())
        return QDialog::event(event);
    const auto *message = static_cast<WindowMessageEvent *>(event);
    switch (message->message()) {
    case WM_VOPA_CONVACTIVATE:
        OnConvActivate(message->wParam());
        break;
    case WM_VOPA_CONVLIST:
        OnConvList(message->wParam(), message->lParam());
        break;
    case WM_VOPA_CONVLANGUAGE:
        OnConvLanguage();
        break;
    default:
        break;
    }
    return true;
}
