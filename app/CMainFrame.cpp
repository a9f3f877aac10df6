#include "app/CMainFrame.h"

#include "app/CIVApp.h"
#include "app/CMainChild.h"
#include "app/FileLinkScanThread.h"
#include "app/TagProgramLink.h"
#include "panes/CTopicReformDlg.h"
#include "app/TextLoadThread.h"
#include "common/FileTime.h"
#include "common/Names.h"
#include "common/StringTable.h"
#include "common/Switches.h"
#include "editors/CEditEx.h"
#include "editors/CWBParent.h"
#include "editors/CWebBrowser.h"
#include "panes/CBinderCtrl.h"
#include "panes/CBinderFrame.h"
#include "panes/StatusBar.h"
#include "panes/StatusBarDummyParent.h"
#include "platform/AtomicFile.h"
#include "platform/FileAttributes.h"
#include "platform/VopaSet.h"
#include "platform/gui/KeyboardState.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/NamedBlock.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "store/PaperBackups.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QThread>
#include <QTimerEvent>
#include <QUrl>
#include <QtEndian>

#include <algorithm>

namespace {

const QString kOption = QStringLiteral("Option");
const QString kSetting = QStringLiteral("Setting");
const QString kWindowMain = QStringLiteral("Window\\Main");
const QString kBarState = QStringLiteral("Window\\Bar\\BarStateMN");

// Messages that other programs may send to the main window. Everything else
// (among them every message whose lParam is an address) is the program's own.
const QSet<UINT> kForeignMessages{
    WM_VOPA_SHOWMODE,    WM_VOPA_TAGSRELOAD,  WM_VOPA_RECENTCHANGED, WM_VOPA_OPENOPTIONS, WM_VOPA_BLANKBROWSER,
    WM_VOPA_ADDONRELOAD, WM_VOPA_LABELDIALOG, WM_VOPA_TAGCHANGED,    WM_VOPA_TAGSRESET,   WM_VOPA_CONVMESSAGE,
    WM_COPYDATA,         WM_CLOSE,            WM_SYSCOMMAND,       WM_VOPA_QUERYVERSION,
};

int profileInt(const QString &section, const QString &key, int defaultValue)
{
    return __GetProfileInt(section, key, defaultValue);
}

QString profileString(const QString &section, const QString &key)
{
    QString value;
    __GetProfileString(section, key, value);
    return value;
}

// The show commands a caller may ask for; anything else keeps the placement.
int sanitizeShowCommand(LPARAM command)
{
    switch (command) {
    case SW_SHOWNORMAL:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMAXIMIZED:
    case SW_SHOW:
    case SW_MINIMIZE:
    case SW_SHOWNA:
    case SW_RESTORE:
        return int(command);
    default:
        return 0;
    }
}

} // namespace

class CMainFrame::ListHost : public CBinderFrame
{
public:
    explicit ListHost(CMainFrame *frame) : m_frame(frame) {}

    CFileSet &BinderFileSet() override { return *m_frame; }
    CFolderSet &BinderFolderSet() override { return *m_frame; }
    QIcon SmallImage(int) override { return {}; }
    void OpenPaper(int index, BOOL) override { m_frame->OpenPaper(index, TRUE, FALSE); }
    void OpenPath(const QString &path, BOOL asNewBox) override { m_frame->OpenPath(path, asNewBox); }
    void OpenWithShell(const QString &path, const QString &) override
    {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
    void FocusPaperView() override { m_frame->FocusPaperView(); }
    void SetSortMode(int mode) override
    {
        if (CTopic *topic = m_frame->GetTopic(kCurrent)) {
            topic->SetSort(mode);
            m_frame->SaveTopics();
        }
        m_frame->SetSortModeAndReload(mode);
        emit m_frame->paperListChanged(0);
    }
    void SendCommand(UINT) override {}
    void DeleteSelectedPapers() override {}
    void ShowMessage(const QString &text) override { m_frame->ShowMessage(text); }

private:
    CMainFrame *const m_frame;
};

CMainFrame::CMainFrame()
    : PaperLoader(*this, *this)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_bF4Old = profileInt(kOption, QStringLiteral("F4OLD"), 1);
    m_nAttachAline = profileInt(QStringLiteral("Window\\Attach"), QStringLiteral("Aline"), 1);
    if (m_nAttachAline != 1 && m_nAttachAline != 3)
        m_nAttachAline = 1;
    m_bAddCheck = profileInt(kOption, QStringLiteral("AddCheck"), 0);
    m_bStatusBar = profileInt(kOption, QStringLiteral("StatusBar"), 0);
    m_bEditLink = profileInt(kOption, QStringLiteral("EditLink"), 0);
    CFileSet::GetDefaultCharset(m_strOpenCharset);
    m_bNoBaseCharsetQuestion = profileInt(kOption, QStringLiteral("BASECHARSET_NOTEQUAL_NOMESSAGE"), 0);
    m_bNoReloadQuestion = profileInt(kOption, QStringLiteral("CHARSET_RELOAD_NOMESSAGE"), 0);
    m_bNoHtmlMhtQuestion = profileInt(kOption, QStringLiteral("HTMLMHT_NOTEQUAL_NOMESSAGE"), 0);
    m_bDisplayCharset = profileInt(kOption, QStringLiteral("DisplayCharsetToTitleBar"), 0);
    m_nTextOpenCharset = profileInt(kOption, QStringLiteral("TEXT_OPEN_CHARSET"), 1);
    m_strToday = DayStamp(QDateTime::currentDateTime());
    m_watch.Clear();
    SetFolderSet(this);
    SetRecentBoxes(this);
    SetTagBoxes(this);
    SetCodeConverter(this);
    m_tagLink = std::make_unique<TagProgramLink>(*this);
    AttachTagHost(m_tagLink.get());
}

CMainFrame::~CMainFrame()
{
    StopLoaderThreads();
    // The panes read the store parts of this object, which go before the
    // window base would delete its children: the panes go first.
    delete m_wndDockBar;
    delete m_wndMainChild;
    if (StoreHost::instance() == this)
        StoreHost::setInstance(nullptr);
    StopWatchThread();
    if (const WindowId qorbin = FindWindow(VopaNames::kQorbinClass))
        ClosePrintTool(qorbin);
}

BOOL CMainFrame::ClosePrintTool(WindowId qorbin)
{
    PostMessage(qorbin, WM_QUIT);
    if (!m_strPrintFile.isEmpty())
        QFile::remove(m_strPrintFile);
    return TRUE;
}

QString CMainFrame::DayStamp(const QDateTime &now)
{
    // Local calendar days: the check runs once per day as the user's clock
    // counts it, not when the UTC date turns.
    return now.toLocalTime().date().toString(QStringLiteral("yyyy/MM/dd"));
}

QString CMainFrame::GetTitleBase()
{
    return LoadString(128);
}

WindowId CMainFrame::windowId() const
{
    return m_endpoint ? m_endpoint->id() : 0;
}

bool CMainFrame::Create()
{
    StoreHost::setInstance(this);
    setWindowTitle(GetTitleBase());
    m_endpoint = new IpcEndpoint(VopaNames::kFrameClass, windowTitle(), this, this);
    m_endpoint->setAcceptedMessages(kForeignMessages);
    connect(this, &QWidget::windowTitleChanged, m_endpoint, &IpcEndpoint::setTitle);

    m_wndDockBar = new QDockWidget(QStringLiteral("一覧"), this);
    m_wndDockBar->setObjectName(QStringLiteral("CMyDockBar"));
    addDockWidget(Qt::LeftDockWidgetArea, m_wndDockBar);

    m_wndMainChild = new CMainChild(this);
    setCentralWidget(m_wndMainChild);
    m_wndStatusParent = new StatusBarDummyParent(this, m_wndMainChild);
    m_wndMainChild->SetPane(CMainChild::StatusParent, m_wndStatusParent);
    m_wndMainChild->SetPane(CMainChild::StatusBar, m_wndStatusParent->Bar());
    m_wndEdit = new CEditEx(this, m_wndMainChild);
    m_wndMainChild->SetPane(CMainChild::Editor, m_wndEdit);
    // The browser hosts make their web views only when a page is shown, so
    // the web engine stays off the way to the first paint.
    m_wndBrowserHost = new CWBParent(this, m_wndMainChild);
    m_wndBrowserHost->hide();
    m_wndMainChild->SetPane(CMainChild::MainBrowserHost, m_wndBrowserHost);
    m_wndSecondHost = new CWBParent(this, m_wndMainChild);
    m_wndSecondHost->m_bSecondHost = 1;
    m_wndSecondHost->hide();
    m_wndMainChild->SetPane(CMainChild::SecondBrowserHost, m_wndSecondHost);

    // The paper list lives in the docking pane.
    m_listHost = std::make_unique<ListHost>(this);
    m_wndList = new CBinderCtrl(m_listHost.get(), m_wndDockBar);
    m_wndDockBar->setWidget(m_wndList);
    connect(this, &CMainFrame::paperListChanged, m_wndList, &CBinderCtrl::UpdateList);
    connect(this, &CMainFrame::paperListColorsChanged, m_wndList, [this](COLORREF text, COLORREF back) {
        m_wndList->SetListColors(text, back);
    });

    CreateMenus();

    m_bIncTitle = profileInt(kOption, QStringLiteral("IncTitle"), 0);
    m_bTopMost = profileInt(kSetting, QStringLiteral("TopMost"), 0);
    m_wndMainChild->m_bShowMenu = profileInt(kSetting, QStringLiteral("ShowMenu"), 1);
    m_wndMainChild->m_bShowSlider = profileInt(kOption, QStringLiteral("Tumami"), 0);
    m_wndEdit->SetSlimMargin(m_wndMainChild->m_bShowSlider);
    m_strPathBefore = profileString(kSetting, QStringLiteral("PathBefore"));

    if (!LoadTopics())
        CreateDefaultBoxes(FALSE);
    FindSubDirHistory(QStringLiteral("Reg"));
    if (FindTrashTopic() == -1
        && QMessageBox::question(this, GetTitleBase(), LoadString(61250), QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes)
        CreateDefaultBoxes(TRUE);

    if (profileInt(kOption, QStringLiteral("Rennowdate"), 1))
        SetTimer(kDateTimer, 60000);

    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { OnActivateApp(state == Qt::ApplicationActive); });
    return true;
}

// ---- what the store asks of the frame ---------------------------------------

void CMainFrame::ShowStoreMessage(const QString &text)
{
    QMessageBox::information(isVisible() ? this : nullptr, GetTitleBase(), text);
}

void CMainFrame::SetSavingFlag(bool saving)
{
    m_watch.bSaving = saving ? 1 : 0;
}

void CMainFrame::PostFolderChanged()
{
    PostWindowMessage(this, WM_VOPA_FOLDERCHANGED);
}

void CMainFrame::ReleaseBrowser()
{
    // Papers are about to move: the browser shows the blank page first.
    if (m_wndBrowserHost && m_wndBrowserHost->GetBrowser())
        m_htmlPapers.ShowFileInBrowser(QStringLiteral("about:blank"));
}

FileOps::Answer CMainFrame::ConfirmFileOperation(const FileOps::Confirmation &question)
{
    using Answer = FileOps::Answer;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No
        | QMessageBox::Cancel;
    switch (question.question) {
    case FileOps::Question::Replace:
        text = LoadString(62230).replace(QLatin1String("%s"), QFileInfo(question.target).fileName());
        break;
    case FileOps::Question::DeletePermanently:
        text = LoadString(62231).replace(QLatin1String("%d"), QString::number(question.count));
        buttons = QMessageBox::Yes | QMessageBox::No;
        break;
    case FileOps::Question::NoTrash:
        text = LoadString(62232).replace(QLatin1String("%s"), QFileInfo(question.path).fileName());
        break;
    }
    switch (QMessageBox::question(isVisible() ? this : nullptr, LoadString(62233), text, buttons, QMessageBox::No)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::YesToAll:
        return Answer::YesToAll;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return Answer::No;
    }
}

void CMainFrame::LabelWritten(const QString &) {}

void CMainFrame::PaperLabelSet(const QString &) {}

bool CMainFrame::GetCutFiles(QStringList &paths)
{
    // Files cut in a file manager: "cut" and then their addresses.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    const QByteArray marks = data ? data->data(QStringLiteral("x-special/gnome-copied-files")) : QByteArray();
    const QList<QByteArray> lines = marks.split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != "cut")
        return false;
    paths.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QUrl url(QString::fromUtf8(lines[i].trimmed()));
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return !paths.isEmpty();
}

// ---- showing ---------------------------------------------------------------

void CMainFrame::LoadWindowState(QRect &rect, int &zoom) const
{
    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size()
                                                            : QSize(1024, 768);
    zoom = profileInt(kWindowMain, QStringLiteral("Zoom"), 0);
    int left = profileInt(kWindowMain, QStringLiteral("X"), (screen.width() - 640) / 2);
    int top = profileInt(kWindowMain, QStringLiteral("Y"), (screen.height() - 400) / 2);
    int right = left + profileInt(kWindowMain, QStringLiteral("CX"), 640);
    int bottom = top + profileInt(kWindowMain, QStringLiteral("CY"), 400);
    left = qMax(left, 0);
    top = qMax(top, 0);
    if (right <= 0)
        right = left + 640;
    if (bottom <= 0)
        bottom = top + 400;
    rect = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void CMainFrame::SaveWindowState()
{
    const QRect r = normalGeometry().isValid() ? normalGeometry() : geometry();
    VopaSet::Batch batch;
    __WriteProfileInt(kWindowMain, QStringLiteral("Zoom"), isMaximized() ? 1 : 0);
    __WriteProfileInt(kWindowMain, QStringLiteral("X"), r.left());
    __WriteProfileInt(kWindowMain, QStringLiteral("Y"), r.top());
    __WriteProfileInt(kWindowMain, QStringLiteral("CX"), r.width());
    __WriteProfileInt(kWindowMain, QStringLiteral("CY"), r.height());
    const QSize dock = m_wndDockBar ? m_wndDockBar->size() : QSize();
    __WriteProfileInt(kWindowMain, QStringLiteral("ListCX"), dock.width());
    __WriteProfileInt(kWindowMain, QStringLiteral("ListCY"), dock.height());
    __WriteProfileInt(kWindowMain, QStringLiteral("ListDWidth"), dock.width());
    __WriteProfileInt(kWindowMain, QStringLiteral("ListDHeight"), dock.height());
}

void CMainFrame::LoadWindow(int startMode, int showCommand)
{
    if (GetCount() == 0 && !LoadTopics())
        CreateDefaultBoxes(FALSE);
    QRect placement = normalGeometry().isValid() ? normalGeometry() : geometry();
    int command = showCommand;
    if (m_bFirstShow) {
        // Space held at start, or a start that died while restoring the
        // layout, falls back to the default layout.
        if (profileInt(kSetting, QStringLiteral("LoadWindow"), 1) != 0 && !KeyboardState::IsSpaceKeyDown()) {
            // Cleared while the stored layout is applied: a start that dies
            // here makes the next one use the default layout.
            __WriteProfileInt(kSetting, QStringLiteral("LoadWindow"), 0);
            if (const auto state = VopaSet::instance().getBinary(kBarState, QStringLiteral("State")))
                restoreState(*state);
            int zoom = 0;
            LoadWindowState(placement, zoom);
            if (zoom)
                command = SW_SHOWMAXIMIZED;
        } else {
            CIVApp::PlaySoundEffect(LoadString(61397));
            SaveWindowState();
        }
        __WriteProfileInt(kSetting, QStringLiteral("LoadWindow"), 1);
        m_bFirstShow = 0;
    } else if (command == 0 && isMinimized()) {
        command = SW_SHOWNORMAL;
    }

    switch (startMode) {
    case 0:
        SelectBox(0, 0, 1, 1, 1);
        RefindTagProgram();
        break;
    case 10:
        OpenPath(profileString(kSetting, QStringLiteral("LatestPath")), 0);
        break;
    case 11: {
        CIVApp *app = CIVApp::instance();
        QString path = app ? app->m_strOpenPath : QString();
        if (path.isEmpty()) {
            path = profileString(kSetting, QStringLiteral("TempOpenPath"));
            __WriteProfileString(kSetting, QStringLiteral("TempOpenPath"), QString());
        }
        path.replace(QStringLiteral("//"), QStringLiteral("/"));
        if (!path.isEmpty() && path != GetPaperPath(kCurrent)) {
            OpenPath(path, 0);
            BringToForeground();
            FocusPaperView();
        }
        if (app)
            app->m_strOpenPath.clear();
        break;
    }
    case 12:
        OpenPath(profileString(kOption, QStringLiteral("TeikeiFile")), 0);
        break;
    default:
        if (!OpenRecent(33084 + startMode))
            SelectBox(0, 0, 1, 1, 1);
        break;
    }

    if (m_bTopMost)
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (!isVisible() || command != 0) {
        setGeometry(placement);
        switch (command) {
        case SW_SHOWMAXIMIZED:
            showMaximized();
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
            showMinimized();
            break;
        default:
            showNormal();
            break;
        }
    }
    show();
    if (windowTitle() == VopaNames::kFastStartTitle)
        UpdateTitleBar(0);
    BringToForeground();
    FocusPaperView();
    if (startMode == 10 && m_wndEdit) {
        const int caret = profileInt(kSetting, QStringLiteral("LatestPathSel"), 0);
        if (caret > 0)
            m_wndEdit->SetSel(caret, caret, TRUE);
    }

    if (m_bDockHiddenOnClose) {
        m_wndDockBar->show();
        m_bDockHiddenOnClose = 0;
    }
    FindSubDirHistory(QStringLiteral("Reg"));
}

bool CMainFrame::BringToForeground()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    return true;
}

void CMainFrame::FocusPaperView()
{
    if (m_wndEdit && m_wndEdit->isVisible())
        m_wndEdit->setFocus();
    else if (m_wndBrowserHost && m_wndBrowserHost->isVisible())
        m_wndBrowserHost->FocusBrowser();
}

QString CMainFrame::CharsetDisplayName(const QString &charset)
{
    static const std::pair<const char *, const char *> kNames[] = {
        {"shift-jis", "Shift-JIS"},
        {"euc-jp", "EUC-JP"},
        {"utf-8", "UTF-8"},
        {"iso-8859-1", "欧文(iso-8859-1)"},
        {"gb2312", "簡体中国語(GB2312)"},
        {"big5", "繁体中国語(big-5)"},
        {"euc-kr", "韓国語(euc-kr)"},
        {"johab", "韓国語(johab)"},
        {"dos-874", "OEM/DOS(dos-874)"},
        {"_autodetect_all", "その他(_autodetect_all)"},
    };
    for (const auto &[name, shown] : kNames) {
        if (charset.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(shown);
    }
    return charset;
}

void CMainFrame::UpdateTitleBar(BOOL bDocTitle)
{
    const CTopic *topic = GetTopic(kCurrent);
    if (!topic)
        return;
    const QString product = GetTitleBase();
    QString caption;
    if (profileInt(kOption, QStringLiteral("TitleBar"), 0) == 0) {
        QString place = topic->GetName();
        if (topic->IsSubBoxOpen())
            place += QLatin1Char('>')
                + topic->GetCurrentPath().mid(topic->GetPath().size() + 1).replace(QLatin1Char('/'), QLatin1Char('>'));
        caption = place + QStringLiteral(" - ") + product;
    } else {
        QString first;
        if (IsNewPaper()) {
            first = LoadString(61545);
        } else {
            first = profileInt(kOption, QStringLiteral("FullPath"), 0) == 1 ? GetPaperPath(kCurrent)
                                                                           : GetPaperFileName(kCurrent);
            CWebBrowser *browser = MainBrowser();
            QString documentTitle;
            if (bDocTitle && browser && CFileSet::IsHtmlExt(GetPaperExt(kCurrent), TRUE) && GetViewMode() != 2
                && browser->GetDocumentTitle(documentTitle))
                first = documentTitle;
        }
        caption = first + QStringLiteral(" - ") + product + QStringLiteral(" [") + topic->GetCurrentName()
            + QLatin1Char(']');
    }
    if (m_bDisplayCharset)
        caption += QStringLiteral(" [") + CharsetDisplayName(m_strOpenCharset) + QLatin1Char(']');
    if (m_bTopMost)
        caption += LoadString(61546);
    if (!IsNewPaper() && IsReadOnly())
        caption += LoadString(61547);
    if (const int label = IsNewPaper() ? 0 : GetPaperLabel(kCurrent); label > 0)
        caption += QStringLiteral(" <<") + GetLabelName(label) + QStringLiteral(">>");
    setWindowTitle(caption);
}

int CMainFrame::DockBarWidth() const
{
    return m_wndDockBar ? m_wndDockBar->width() : 0;
}

bool CMainFrame::IsDockBarDocked() const
{
    return m_wndDockBar && m_wndDockBar->isVisible() && !m_wndDockBar->isFloating();
}

// ---- private messages --------------------------------------------------------

bool CMainFrame::event(QEvent *event)
{
    if (event->type() != WindowMessageEvent::eventType())
        return QMainWindow::event(event);
    auto *message = static_cast<WindowMessageEvent *>(event);
    message->setResult(DefWindowProc(message->message(), message->wParam(), message->lParam(), message->data(),
                                     message->foreign()));
    return true;
}

LRESULT CMainFrame::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam, const QByteArray &data, bool foreign)
{
    // Another program reaches only its own messages, and only with numbers.
    if (foreign && !kForeignMessages.contains(message))
        return 0;

    switch (message) {
    case WM_VOPA_LOADER1DONE:
    case WM_VOPA_LOADER2DONE:
        OnLoaderDone(message, wParam);
        return 0;
    case WM_VOPA_RECENTCHANGED:
        AddRecentToDateIndex();
        return 0;
    case WM_VOPA_LABELDIALOG:
        ShowLabelDialog();
        return 0;
    case WM_VOPA_SHELLOPEN:
        if (m_wndBrowserHost)
            m_wndBrowserHost->DestroyControls();
        QThread::msleep(300);
        if (!m_watch.szUnlockPath.isEmpty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(m_watch.szUnlockPath));
        return 0;
    case WM_VOPA_BLANKBROWSER:
        ShowFileInBrowser(QStringLiteral("about:blank"));
        return 0;
    case WM_COPYDATA:
        // The feed fetcher's status: the low 16 bits of dwData as a signed code.
        if (qint16(lParam & 0xFFFF) == -1)
            BuildRssListPage(data);
        return 1;
    case WM_VOPA_DOCKFRAME:
        if (m_bF4Old && wParam == 0)
            return 0;
        OnDockFrame(wParam, lParam);
        return 0;
    case WM_VOPA_RELOADPAPER:
        ReloadCurrentPaper();
        return 0;
    case WM_VOPA_SHOWMODE:
        LoadWindow(int(qMin<WPARAM>(wParam, 0x7fffffff)), sanitizeShowCommand(lParam));
        return 0;
    case WM_VOPA_TAGSRELOAD:
        m_bKeepActive = 1;
        LoadTags();
        ShowTags();
        FocusPaperView();
        m_bKeepActive = 0;
        return 0;
    case WM_VOPA_PLAYDROPSOUND:
        CIVApp::PlaySoundEffect(LoadString(61394));
        return 0;
    case WM_VOPA_FOLDERCHANGED:
        OnFolderChanged();
        return 0;
    case WM_VOPA_DEFERREDACTION:
        RunDeferredAction(lParam);
        return 0;
    case WM_VOPA_ADDONRELOAD:
        return 0; // the add-on toolbar reads section ADDON when it is built
    case WM_VOPA_OPENOPTIONS:
        OnOpenOptions();
        return 0;
    case WM_VOPA_TAGSRESET:
        RemoveAllTags();
        LoadTags();
        return 0;
    case WM_VOPA_TAGCHANGED:
        OnTagChanged(int(wParam));
        return 0;
    case WM_VOPA_READPENDINGMHT:
        m_htmlPapers.OnReadPendingMht();
        return 0;
    case WM_VOPA_CONVMESSAGE:
        return 0;
    case WM_VOPA_QUERYVERSION:
        return kVopaVersion;
    case WM_SETFOCUS:
        FocusPaperView();
        return 0;
    case WM_CLOSE:
        close();
        return 0;
    case WM_SYSCOMMAND:
        if (wParam == SC_CLOSE)
            close();
        return 0;
    default:
        return 0;
    }
}

void CMainFrame::OnDockFrame(WPARAM wParam, LPARAM lParam)
{
    // Window geometries are in screen coordinates here, so no work-area
    // offset is added; the window is only kept on the screen.
    const QScreen *screen = this->screen();
    QRect r = normalGeometry().isValid() ? normalGeometry() : geometry();
    const int step = DockBarWidth() - 4;
    if (m_bF4Old) {
        switch (wParam) {
        case 1: r.setRight(r.right() - step); break;
        case 2: r.setRight(r.right() + step); break;
        case 3: r.setLeft(r.left() + step); break;
        case 4: r.setLeft(r.left() - step); break;
        default: break;
        }
    }
    const int width = r.width();
    const int height = r.height();
    const int screenWidth = screen ? screen->geometry().width() : width;
    if (r.right() > screenWidth)
        r.moveLeft(screenWidth - width);
    if (r.left() < 0)
        r.moveLeft(0);
    if (isMaximized()) {
        // Kept for when the window is restored.
        setGeometry(QRect(r.topLeft(), QSize(width, height)));
        showMaximized();
        return;
    }
    m_wndMainChild->m_bRelayout = int(lParam);
    m_wndMainChild->m_bDockAdjust = 0;
    setGeometry(QRect(r.topLeft(), QSize(width, height)));
    m_wndMainChild->m_bDockAdjust = 1;
    m_wndMainChild->m_bRelayout = 1;
}

void CMainFrame::OnOpenOptions()
{
    if (isMinimized())
        showNormal();
    BringToForeground();
    ShowOptionsDialog(3);
}

// ---- timers ------------------------------------------------------------------

void CMainFrame::SetTimer(int id, int ms)
{
    KillTimer(id);
    m_timers[id] = startTimer(ms);
}

void CMainFrame::KillTimer(int id)
{
    const auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    killTimer(it->second);
    m_timers.erase(it);
}

void CMainFrame::timerEvent(QTimerEvent *event)
{
    for (const auto &[id, qtId] : m_timers) {
        if (qtId == event->timerId()) {
            OnTimer(id);
            return;
        }
    }
    QMainWindow::timerEvent(event);
}

void CMainFrame::OnTimer(int id)
{
    switch (id) {
    case kAutoSaveTimer:
        OnAutoSave();
        break;
    case kOwnChangeTimer:
        KillTimer(id);
        PostWindowMessage(this, WM_VOPA_FOLDERCHANGED);
        break;
    case kRenameTimer:
        KillTimer(id);
        m_watch.bRenaming = 0;
        break;
    case kFastStartTimer:
        KillTimer(id);
        if (!isVisible()) {
            OnDestroy();
            emit frameClosed();
        }
        break;
    case kSavingTimer:
        KillTimer(id);
        m_watch.bSaving = 0;
        // A change that arrived while the program saved is read now.
        if (m_bFolderChangePending) {
            m_bFolderChangePending = 0;
            PostFolderChanged();
        }
        break;
    case kDateTimer: {
        KillTimer(id);
        const QString today = DayStamp(QDateTime::currentDateTime());
        if (today != m_strToday && profileInt(kOption, QStringLiteral("Rennowdate"), 1)) {
            if (!FindWindow(VopaNames::kRennowClass))
                CIVApp::StartProgram(VopaNames::kRennowProgram,
                                     {VopaSwitches::kRennowVersion + VopaNames::kEdition});
            m_strToday = today;
        }
        SetTimer(kDateTimer, 60000);
        break;
    }
    default:
        KillTimer(id);
        break;
    }
}

// ---- activation ----------------------------------------------------------------

void CMainFrame::PostToTagProgram(UINT message, WPARAM wParam)
{
    if (const WindowId tag = FindWindow(VopaNames::kTagClass, VopaNames::kTagClass))
        PostMessage(tag, message, wParam, 0);
}

void CMainFrame::OnActivateApp(bool active)
{
    const WPARAM flag = active ? 1 : 0;
    PostToTagProgram(WM_VOPA_TAGACTIVATE, flag);
    if (const WindowId rennow = FindWindow(VopaNames::kRennowClass))
        PostMessage(rennow, WM_VOPA_UPDATEACTIVATE, flag, 0);
    if (const WindowId marlisk = FindWindow(VopaNames::kMarliskClass))
        PostMessage(marlisk, WM_VOPA_CONVACTIVATE, flag, 0);

    FILEDATA *paper = CFileSet::GetCurSel() >= 0 ? GetFileData(kCurrent) : nullptr;
    if (!active) {
        SaveCurrentPaper();
        if (paper) {
            m_strActivePath = paper->path;
            m_ftActiveWrite = paper->lastWrite;
        }
        return;
    }
    if (!paper || m_ftActiveWrite.dwHighDateTime == 0 || IsOfficeExt(paper->ext))
        return;
    FILETIME now = FileTime::toLocal(FileAttributes::lastWriteTime(paper->path));
    now.dwLowDateTime &= ~DWORD(0xF);
    if (paper->path == m_strActivePath && now.value() > m_ftActiveWrite.value()) {
        paper->lastWrite = now;
        PostWindowMessage(this, WM_VOPA_RELOADPAPER);
        m_ftActiveWrite = FILETIME();
        m_strActivePath.clear();
    }
}

// ---- closing -------------------------------------------------------------------

void CMainFrame::closeEvent(QCloseEvent *event)
{
    if (m_bClosed || !OnClose()) {
        event->ignore();
        return;
    }
    OnDestroy();
    event->accept();
    emit frameClosed();
}

void CMainFrame::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_endpoint)
        m_endpoint->setVisible(true);
}

void CMainFrame::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    // A minimised window still counts as visible, as other programs ask it.
    if (m_endpoint)
        m_endpoint->setVisible(isVisible());
}

bool CMainFrame::OnClose()
{
    FlushPendingSave();
    if (LeaveBrowserView(2))
        return false;
    if (!IsNewPaper()) {
        RememberSelection(SelectionEnd());
        m_strPathBefore = GetPaperPath(kCurrent);
        __WriteProfileString(kSetting, QStringLiteral("LatestPath"), m_strPathBefore);
        __WriteProfileInt(kSetting, QStringLiteral("LatestPathSel"), SelectionEnd());
    }
    __WriteProfileString(kSetting, QStringLiteral("PathBefore"), m_strPathBefore);
    if (m_wndEdit)
        m_wndEdit->SetText(QString());
    ClearPapers();
    emit paperListChanged(0);
    RemoveAllTopics();
    StopWatchThread();
    m_watch.Clear();

    if (!m_bNoLayoutSave) {
        VopaSet::Batch batch;
        VopaSet::instance().writeBinary(kBarState, QStringLiteral("State"), saveState());
        __WriteProfileInt(QStringLiteral("Window\\Binder"), QStringLiteral("Aline"), m_wndMainChild->m_nDockSide);
        SaveWindowState();
        if (m_wndDockBar->isVisible() && m_wndDockBar->isFloating()) {
            m_wndDockBar->hide();
            m_bDockHiddenOnClose = 1;
        }
        if (m_wndList)
            m_wndList->SaveColumnLayout();
        AddSubDirHistory(QStringLiteral("Reg"));
        __WriteProfileInt(QStringLiteral("Window\\Attach"), QStringLiteral("Aline"), m_nAttachAline);
        __WriteProfileInt(kOption, QStringLiteral("EditLink"), m_bEditLink);
    }
    PruneRememberedSelections();
    if (const WindowId addOn = FindWindow(QString(), VopaNames::kAddOnSettingsTitle))
        PostMessage(addOn, WM_CLOSE);

    // The tag program goes with the last main window, unless it is to stay
    // with Dadided.
    const WindowId tag = FindWindow(VopaNames::kTagClass, VopaNames::kTagClass);
    const bool keepTag = profileInt(kOption, QStringLiteral("KeepTag"), 0);
    if (tag && (!keepTag || !FindWindow(QString(), VopaNames::kDadidedTitle))) {
        const QList<WindowId> frames = FindWindows(VopaNames::kFrameClass);
        const bool another = std::any_of(frames.begin(), frames.end(), [this](WindowId w) { return w != windowId(); });
        if (!another)
            PostMessage(tag, WM_CLOSE);
    } else if (tag) {
        PostMessage(tag, WM_VOPA_TAGACTIVATE, 0, 0);
    }

    // Fast start: stay hidden for a while so that the next start is instant.
    if (profileInt(kOption, QStringLiteral("SyncTask"), 0) && NamedBlock::readWindowId(VopaNames::kDadidedMap)
        && !FindWindow(QString(), VopaNames::kFastStartTitle)) {
        SetTimer(kFastStartTimer, 300000);
        hide();
        setWindowTitle(VopaNames::kFastStartTitle);
        return false;
    }
    return true;
}

void CMainFrame::OnDestroy()
{
    if (m_bClosed)
        return;
    m_bClosed = true;
    SyncFixedPhraseFile();
    __WriteProfileInt(QStringLiteral("Version"), QStringLiteral("Number"), 2970);
    __WriteProfileInt(kSetting, QStringLiteral("TopMost"), m_bTopMost);
    Backups().Purge();
    PruneAccessTimes();
    for (const auto &[id, qtId] : m_timers)
        killTimer(qtId);
    m_timers.clear();
    StopWatchThread();
    StopLoaderThreads();
    // A closed frame is no longer there for a new start to hand over to.
    if (m_endpoint)
        m_endpoint->unregister();
}

namespace {

// The settings "limit" of the pruning: now as a local FILETIME with its low
// half cleared and about three days taken off its high half.
DWORD pruneLimit()
{
    return FileTime::toLocal(FileTime::now()).dwHighDateTime - 600;
}

std::optional<DWORD> highTimeValue(const QString &section, const QString &key)
{
    const auto value = VopaSet::instance().value(section, key);
    if (!value)
        return std::nullopt;
    if (value->type == VopaSet::Dword)
        return value->dword;
    if (value->bytes.size() >= 4)
        return qFromLittleEndian<quint32>(value->bytes.constData());
    return std::nullopt;
}

} // namespace

void CMainFrame::PruneRememberedSelections()
{
    const QString section = QStringLiteral("RecentSel2");
    const bool keep = profileInt(kOption, QStringLiteral("SaveSel"), 0) != 0;
    const DWORD limit = pruneLimit();
    VopaSet::Batch batch;
    const QStringList keys = VopaSet::instance().keys(section);
    for (auto it = keys.crbegin(); it != keys.crend(); ++it) {
        if (!it->startsWith(QLatin1String("00Time")))
            continue;
        const std::optional<DWORD> stored = highTimeValue(section, *it);
        if (!keep || !stored || *stored <= limit) {
            VopaSet::instance().removeValue(section, *it);
            VopaSet::instance().removeValue(section, it->mid(6));
        }
    }
}

void CMainFrame::PruneAccessTimes()
{
    const DWORD limit = pruneLimit();
    const QString access = QStringLiteral("Access");
    VopaSet::Batch batch;
    const QStringList keys = VopaSet::instance().keys(access);
    for (auto it = keys.crbegin(); it != keys.crend(); ++it) {
        const std::optional<DWORD> stored = highTimeValue(access, *it);
        if (stored && *stored <= limit)
            VopaSet::instance().removeValue(access, *it);
    }
}

PaperBackups CMainFrame::Backups() const
{
    return PaperBackups(GetBackupFolder(), [this] { return Now(); });
}

void CMainFrame::MakeBackupCopy()
{
    Backups().MakeBackupCopy(*this, m_bBackupTaken);
}

// ---- box switch and folder watch --------------------------------------------

int CMainFrame::SelectBox(int box, BOOL bSound, BOOL bOpenPaper, BOOL bLeaveSubBox, BOOL bRefresh)
{
    FlushPendingSave();
    if (LeaveBrowserView(3)) {
        DEFERREDACTION &pending = m_wndBrowserHost->m_pendingAction;
        pending.nArg1 = box;
        pending.nArg2 = bSound;
        pending.nArg3 = bOpenPaper;
        pending.nArg4 = bLeaveSubBox;
        return 1;
    }
    m_strRenamedPath.clear();
    if (bSound)
        CIVApp::PlaySoundEffect(LoadString(61392));
    if (!IsNewPaper())
        m_strPathBefore = GetPaperPath(kCurrent);
    if (m_bBackupTaken || IsSavedThisSession(kCurrent))
        RememberSelection(SelectionEnd());

    CFolderSet::SetCurSel(box);
    CTopic *topic = GetTopic(box);
    if (!topic)
        return 1;
    topic->SetSubBoxOpen(!bLeaveSubBox);
    const QString boxFolder = topic->GetPath();
    const QString folder = topic->GetCurrentPath();
    SetSortMode(topic->GetSort());
    if (m_wndSecondHost)
        m_wndSecondHost->ShowHost(false);

    if (bRefresh)
        ReloadPapers(folder);
    if (m_wndList)
        m_wndList->m_boxSwitching = 1;
    if (topic->IsSubBoxOpen())
        AddSubDirHistory(folder);
    // A schedule box opens on its newest paper.
    const bool openNewest = bOpenPaper && topic->GetSchedule() && !topic->IsSubBoxOpen();
    if (bOpenPaper && IsNewPaper())
        NewPaper(false, true);
    ApplyBoxFormat(box, bOpenPaper);
    if (openNewest)
        OpenPaper(GetLatestPaperIndex(), TRUE, FALSE);
    if (bRefresh && m_watch.szPrevBoxPath != folder)
        m_watch.szPrevBoxPath = boxFolder;
    if (m_wndList)
        m_wndList->m_boxSwitching = 0;
    emit paperListChanged(0);

    if (QWidget *editor = m_wndMainChild->GetPane(CMainChild::Editor))
        editor->setEnabled(!IsFolderMissing());
    if (IsFolderMissing())
        return 1; // the previous watch goes on
    if (m_watch.szWatchPath == folder && m_pWatchThread && m_pWatchThread->isRunning())
        return 1;
    StartWatch(folder);
    return 1;
}

int CMainFrame::ReloadPapers(const QString &folder)
{
    const int scanned = Reload(folder, 0);
    ++m_nRescans;
    // The list learns the new count before anything can repaint it.
    emit paperListChanged(0);
    return scanned;
}

void CMainFrame::ApplyBoxFormat(int box, BOOL bRedraw)
{
    const CTopic *topic = GetTopic(box < 0 ? 0 : box);
    if (!topic || !m_wndEdit)
        return;
    QString scheme;
    COLORREF text = 0, back = 0, mark = 0;
    GetColorScheme(scheme, topic->GetEditColor(), text, back, mark);
    m_wndEdit->SetShowLineNumbers(topic->GetLineNum());
    m_wndEdit->ShowHeader(topic->GetHeader());
    m_wndEdit->SetShowEof(topic->GetEof());
    m_wndEdit->SetEditFont(topic->GetFontSize(), topic->GetFont());
    m_wndEdit->SetColors(&text, &back, &mark);
    m_wndEdit->SetHighlightColor(topic->GetKeikoColor());
    m_wndEdit->SetReturnMark(topic->GetReturn());
    m_wndEdit->SetShowSpaces(topic->GetSpace());
    m_wndEdit->SetShowHalfSpaces(topic->GetSpaceHalf());
    m_wndEdit->SetShowTabs(topic->GetTab());
    if (bRedraw) {
        m_wndEdit->UpdateMargins(1);
        m_wndEdit->Redraw();
    }
    emit paperListColorsChanged(text, back);
}

void CMainFrame::StopWatchThread()
{
    if (!m_pWatchThread)
        return;
    // The thread only posts to the frame and never waits for it, so the
    // bounded wait ends at once in practice; a thread that still runs after
    // it is left to delete itself when it ends.
    if (m_pWatchThread->stop()) {
        m_pWatchThread.reset();
        return;
    }
    FolderWatchThread *late = m_pWatchThread.release();
    connect(late, &QThread::finished, late, &QObject::deleteLater);
}

void CMainFrame::StartWatch(const QString &folder)
{
    m_watch.Clear();
    StopWatchThread();
    m_watch.szWatchPath = folder;
    m_pWatchThread = std::make_unique<FolderWatchThread>(folder, m_watch.bSaving, this);
    m_pWatchThread->start();
}

void CMainFrame::OnFolderChanged()
{
    if (m_watch.bSaving) {
        m_bFolderChangePending = 1;
        SetTimer(kSavingTimer, 200);
        return;
    }
    // What was typed lands in its paper before the list changes under it.
    FlushPendingSave();
    // The program's own burst: read the list once, 300 ms after the last
    // change. A writer marks its operation once, so the later changes of
    // the same burst arrive while the timer runs and join it.
    if (m_watch.bOwnListChange || IsTimerRunning(kOwnChangeTimer)) {
        if (m_watch.bRenaming) {
            SetTimer(kRenameTimer, 200);
            return;
        }
        SetTimer(kOwnChangeTimer, 300);
        m_watch.bOwnListChange = 0;
        return;
    }
    if (m_watch.bRenaming)
        SetTimer(kRenameTimer, 200);

    const int current = CFileSet::GetCurSel();
    const int count = GetPaperCount();
    // The new paper's stand-in path names no file of the box.
    const QString path = current == -1 ? QString() : GetPaperPath(kCurrent);
    const QString title = GetPaperTitle(kCurrent);

    const int scanned = ReloadPapers(QString());
    if (QWidget *editor = m_wndMainChild->GetPane(CMainChild::Editor); editor && !scanned)
        editor->setEnabled(false);

    // Keep the open paper selected by its name (its new name after a rename).
    QString name = path;
    bool newlyNamed = false;
    if (!m_strRenamedPath.isEmpty() && FindPaper(m_strRenamedPath) >= 0) {
        name = m_strRenamedPath;
        newlyNamed = true;
        m_strRenamedPath.clear();
    }
    const int found = FindPaper(name);
    const int newCount = GetPaperCount();
    const FILEDATA *atOld = current >= 0 ? GetFileData(current) : nullptr;
    const bool placeholderNow = atOld && atOld->placeholder;

    CFileSet::SetCurSel(found);
    UpdateTitleBar(0);
    if (found != -1) {
        if (newlyNamed && m_nNextViewMode == 1)
            OpenPaper(found, TRUE, FALSE);
        else if (!newlyNamed && isActiveWindow())
            FocusPaperView();
        emit paperListChanged(current == -1 || !newlyNamed ? 0 : 1);
        return;
    }
    if (current == -1) {
        // The new paper has no file yet: it stays as it is, with whatever
        // was typed into it.
        CFileSet::SetCurSel(-1);
        m_wndEdit->setEnabled(!IsFolderMissing());
        emit paperListChanged(0);
    } else if (newCount == count && !placeholderNow) {
        QMessageBox::information(this, GetTitleBase(), LoadString(61831).replace(QStringLiteral("%s"), title));
        CFileSet::SetCurSel(-1);
        NewPaper(1, 1);
        emit paperListChanged(0);
    } else if (newCount == 0) {
        emit paperListChanged(0);
        NewPaper(1, 1);
    } else {
        const int next = qMin(current, newCount - 1);
        emit paperListChanged(0);
        OpenPaper(next, TRUE, FALSE);
    }
}

void CMainFrame::OnTagChanged(int tag)
{
    const QString dir = profileString(QStringLiteral("Tag\\%1").arg(tag), QStringLiteral("Dir"));
    const CTopic *topic = GetTopic(kCurrent);
    if (!topic || dir != topic->GetCurrentPath())
        return;
    const int current = CFileSet::GetCurSel();
    ReloadPapers(QString());
    CFileSet::SetCurSel(current);
    FocusPaperView();
    emit paperListChanged(3);
}

void CMainFrame::SyncFixedPhraseFile()
{
    const QString name = LoadString(61600);
    const QString source = profileString(kOption, QStringLiteral("TeikeiFile")) + QLatin1Char('/') + name;
    if (m_strPathBefore != source || !QFileInfo::exists(source))
        return;
    QString folder = profileString(kOption, QStringLiteral("Teikei"));
    if (folder.isEmpty())
        folder = GetDefaultDataFolder(FALSE);
    const QString target = IsTopLevelPath(folder) ? folder + name : folder + QLatin1Char('/') + name;
    if (target == source)
        return;
    AtomicFile::copy(source, target, true);
}

// ---- roads that later commands fill in ---------------------------------------

BOOL CMainFrame::OpenPath(const QString &path, BOOL)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return FALSE;
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    for (int box = 0; box < GetCount(); ++box) {
        const CTopic *topic = GetTopic(box);
        if (!topic || QDir(topic->GetPath()).absolutePath() != folder)
            continue;
        SelectBox(box, 0, 0, 1, 1);
        if (!info.isDir())
            OpenPaper(FindPaper(info.absoluteFilePath()), TRUE, FALSE);
        return TRUE;
    }
    return FALSE;
}

void CMainFrame::BuildRssListPage(const QByteArray &) {}
void CMainFrame::AddRecentToDateIndex() {}
void CMainFrame::ShowLabelDialog() {}
void CMainFrame::ShowOptionsDialog(int) {}
int CMainFrame::SelectionEnd() const
{
    int start = 0, end = 0;
    if (m_wndEdit)
        m_wndEdit->GetSel(start, end);
    return end;
}

void CMainFrame::CreateDefaultBoxes(BOOL bTrashOnly)
{
    const QString root = GetDataRoot(FALSE);
    auto make = [&](int nameId, int color, COLORREF tray, int type, int edit, COLORREF keiko, int id) {
        CTopic topic;
        topic.SetName(LoadString(nameId));
        topic.SetPath(root + QLatin1Char('/') + topic.GetName());
        topic.SetColor(color);
        topic.SetTrayColor(tray);
        topic.SetType(type);
        topic.SetEditColor(edit);
        topic.SetKeikoColor(keiko);
        topic.SetID(id);
        if (type == 1) {
            topic.SetFont(QStringLiteral("ＭＳ ゴシック"));
            topic.SetFontSize(11);
        }
        if (!CreateFolderTree(topic.GetPath()))
            QMessageBox::warning(this, GetTitleBase(), LoadString(61215));
        AddTopic(topic);
    };
    if (!bTrashOnly)
        make(61405, 0, 0x00FF00, 0, 0, 0xC080FF, 1000);
    make(61406, 10, 0x808080, 1, 9, 0x00FFFF, 2000);
    SaveTopics();
}

// ---- what the browser hosts ask of the frame ----------------------------------

void CMainFrame::PostFrameMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    PostWindowMessage(this, message, wParam, lParam);
}

bool CMainFrame::IsForeground()
{
    return isActiveWindow();
}

void CMainFrame::ShowMessage(const QString &text)
{
    QMessageBox::information(this, GetTitleBase(), text);
}

bool CMainFrame::AskYesNo(const QString &text)
{
    return QMessageBox::question(this, GetTitleBase(), text, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

void CMainFrame::ShowFileInBrowser(const QString &pathOrUrl)
{
    if (!m_wndBrowserHost)
        return;
    m_wndBrowserHost->ShowHost(true);
    m_htmlPapers.ShowFileInBrowser(pathOrUrl);
}

QString CMainFrame::CurrentBoxName()
{
    const CTopic *topic = GetTopic(kCurrent);
    return topic ? topic->GetCurrentName() : QString();
}

QString CMainFrame::OpenPaperPath()
{
    return IsNewPaper() ? QString() : GetPaperPath(kCurrent);
}

bool CMainFrame::HasBoxFor(const QString &path)
{
    const QString target = QDir::cleanPath(path);
    for (int box = 0; box < GetCount(); ++box) {
        const CTopic *topic = GetTopic(box);
        if (!topic)
            continue;
        const QString folder = QDir::cleanPath(topic->GetPath());
        // Whole components: "/a/Box" does not hold "/a/Boxes".
        if (target == folder || target.startsWith(folder + QLatin1Char('/')))
            return true;
    }
    return false;
}

bool CMainFrame::IsOfficeExt(const QString &ext)
{
    return CFileSet::IsOfficeExt(ext);
}

bool CMainFrame::EncodeText(const QString &charset, QStringView text, QByteArray &out)
{
    return ConvertToCharset(charset, text, out);
}

bool CMainFrame::DecodeText(const QString &charset, const QByteArray &bytes, QString &out)
{
    return ConvertToUnicode(charset, bytes, out);
}

QString CMainFrame::CurrentCharset()
{
    QString name;
    GetCurrentCharset(name);
    return name;
}

QString CMainFrame::DefaultCharset()
{
    QString name;
    CFileSet::GetDefaultCharset(name);
    return name;
}

bool CMainFrame::SavePaperText(const QString &text, const QString &path, bool updateTime, const QString &charset)
{
    return CFileSet::SavePaperText(text, path, updateTime, charset, OpenFormat());
}

bool CMainFrame::WritePaperBytes(const QString &path, const QByteArray &bytes, const QString &charset,
                                 bool updateTime)
{
    // The frame's own write: the folder watch does not take it for another
    // program's.
    SetSavingFlag(true);
    const bool written = AtomicFile::write(path, bytes);
    SetSavingFlag(false);
    if (!written)
        return false;
    if (!charset.isEmpty())
        RememberCharset(path, charset);
    if (updateTime) {
        const int index = FindPaper(path);
        if (FILEDATA *paper = index >= 0 ? GetFileData(index) : nullptr) {
            paper->lastWrite = FileTime::toLocal(FileAttributes::lastWriteTime(path));
            paper->size = DWORD(bytes.size());
            paper->saved = 1;
        }
    }
    return true;
}

void CMainFrame::ClearAndHideEditor()
{
    if (!m_wndEdit)
        return;
    m_wndEdit->SetText(QString());
    m_wndEdit->setEnabled(false);
    m_wndEdit->hide();
}

QString CMainFrame::EditorText()
{
    return m_wndEdit ? m_wndEdit->GetWindowText() : QString();
}

void CMainFrame::SetEditorText(const QString &text)
{
    if (m_wndEdit)
        m_wndEdit->SetText(text);
}

void CMainFrame::InsertIntoEditor(int position, const QString &text)
{
    if (!m_wndEdit)
        return;
    m_wndEdit->SetSel(position, position, FALSE);
    m_wndEdit->ReplaceSel(text);
    m_wndEdit->Redraw();
}

// ---- what the text editor asks of the frame -----------------------------------

QString CMainFrame::GetOpenPaperExt() const
{
    return IsNewPaper() ? QStringLiteral(".txt") : GetPaperExt(kCurrent).toLower();
}

bool CMainFrame::GetOpenPaperWriteDate(QDate &date) const
{
    // The paper set hands its records out for writing only; this reads.
    const FILEDATA *paper = IsNewPaper() ? nullptr : const_cast<CMainFrame *>(this)->GetFileData(kCurrent);
    if (!paper || paper->placeholder)
        return false;
    date = FileTime::localToDateTime(paper->lastWrite).date();
    return true;
}

QString CMainFrame::FormatDateString() const
{
    // The date formats of the options come with them; until then the
    // default format, "%Y年%!m月%!d日（%w）".
    return QLocale(QLocale::Japanese).toString(Now().date(), QStringLiteral("yyyy年M月d日（ddd）"));
}

QString CMainFrame::DecodeText(const QByteArray &bytes) const
{
    auto *self = const_cast<CMainFrame *>(this);
    QString charset;
    if (!self->DetectCharset(bytes, charset))
        CFileSet::GetDefaultCharset(charset);
    QString text;
    self->ConvertToUnicode(charset, bytes, text);
    return text;
}

// ---- the schedule term ----------------------------------------------------------

void CMainFrame::RefreshPaperList()
{
    const bool newPaper = IsNewPaper();
    const QString path = newPaper ? QString() : GetPaperPath(kCurrent);
    CIVApp::PlaySoundEffect(LoadString(61396));
    if (!ReloadPapers(QString())) {
        ShowMessage(LoadString(61352));
        return;
    }
    if (newPaper) {
        emit paperListChanged(3);
    } else if (const int found = FindPaper(path, TRUE); found >= 0) {
        CFileSet::SetCurSel(found);
        emit paperListChanged(3);
        UpdateTitleBar(0);
    } else {
        // The paper (or its day) fell out of the term.
        emit paperListChanged(3);
        NewPaper(true, true);
    }
    FocusPaperView();
}

void CMainFrame::OnScheduleTermFocus()
{
    const CTopic *topic = GetTopic(kCurrent);
    auto *term = findChild<QComboBox *>(QStringLiteral("8027"));
    if (!topic || !topic->GetSchedule() || !term) {
        QApplication::beep();
        return;
    }
    term->setFocus();
    term->showPopup();
}

void CMainFrame::OnRepairBox()
{
    CTopicReformDlg dialog(*this, [this] { SelectBox(CFolderSet::GetCurSel(), TRUE, TRUE, TRUE, TRUE); }, this);
    if (const CTopic *topic = GetTopic(kCurrent))
        dialog.m_strPath = topic->GetPath();
    dialog.exec();
}

// ---- the status bar --------------------------------------------------------------

void CMainFrame::ShowStatusParts()
{
    ShowStatusParts(true);
}

void CMainFrame::ShowStatusParts(bool show)
{
    if (!m_wndStatusParent || !m_bStatusBar)
        return;
    const int editorFlag = m_wndEdit && m_wndEdit->isVisible() ? 1 : 0;
    m_wndStatusParent->Bar()->ShowParts(show ? StatusBar::SW_SHOW : StatusBar::SW_HIDE, editorFlag, GetViewMode());
}

void CMainFrame::SetStatusText(const QString &text)
{
    if (m_wndStatusParent && m_bStatusBar)
        m_wndStatusParent->Bar()->SetPartText(0, text, m_wndEdit && m_wndEdit->isVisible());
}
