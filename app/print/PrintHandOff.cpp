/*
 * Prepares a print file from the editor's text, writes it as a hand-off file and starts the print
 * tool as a detached process. It then polls on a timer until a tool window owned by that process
 * answers a presence query, and orders given before that are queued and posted once the window is
 * known. Replies arrive as window-message events on an endpoint this object creates and are turned
 * into signals. The process is tracked by pid and, where possible, a pidfd. ClosePrintTool ends
 * the tool and resets the state through Forget.
 */
#include "app/print/PrintHandOff.h"

#include "common/Names.h"
#include "platform/PathLimits.h"
#include "platform/ProgramFolder.h"
#include "platform/ipc/HandOffFile.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "store/CFileSet.h"
#include "store/codec/CTextCodeConverter.h"
#include "store/codec/CodeNames.h"
#include "store/codec/Cp932.h"

#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int kPollMs = 25;
// A tool that has not answered by then is said to be making ready; it is
// waited for as long as it runs.
constexpr qint64 kAnswerBoundMs = 10000;
constexpr int kPresenceTimeoutMs = 2000;

bool isTrailingSpace(QChar c)
{
    // Both the listed control characters and any Unicode space count.
    return c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == u' ' || c.isSpace();
}

// A handle on a started process that no later process of the same pid can
// take; -1 when there is none.
int openProcess(qint64 pid)
{
    // Answers -1 when the call fails.
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
}

void signalProcess(int pidfd, int signal)
{
    ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0);
}

// Whether the process behind a pidfd has ended (a pidfd turns readable
// then, and never names another process).
bool processGone(int pidfd)
{
    pollfd fd{pidfd, POLLIN, 0};
    // With a pidfd of -1, poll ignores the entry and answers 0, so a missing handle reads as a
    // process still running.
    return ::poll(&fd, 1, 0) != 0;
}

} // namespace

PrintHandOff::PrintHandOff(QObject *parent)
    : QObject(parent), m_program(ProgramPath(VopaNames::kQorbinProgram))
{
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &PrintHandOff::PollTool);
}

PrintHandOff::~PrintHandOff()
{
    // Destroying the hand-off ends any tool it started.
    ClosePrintTool();
}

WindowId PrintHandOff::Window()
{
    // The window the print tool answers comes with the first hand-over, not
    // with the main window.
    if (!m_endpoint) {
        m_endpoint = new IpcEndpoint(VopaNames::kPrintCallerClass, QString(), this, this);
        // Only WM_COMMAND reaches event(); the tool's replies use it.
        m_endpoint->setAcceptedMessages({WM_COMMAND});
    }
    return m_endpoint->id();
}

QString PrintHandOff::PrintText(const QString &editorText, bool markers)
{
    QString text = editorText;
    // Example: with markers, the two marker characters become control characters 1 and 2. Then
    // "abc \n\n" is cut down to "abc".
    if (markers) {
        text.replace(QChar(0xff62), QChar(1));
        text.replace(QChar(0xff63), QChar(2));
    }
    qsizetype end = text.size();
    while (end > 0 && isTrailingSpace(text[end - 1]))
        --end;
    text.truncate(end);
    return text;
}

QString PrintHandOff::ChooseCharset(const CFileSet &files, CTextCodeConverter &converter, const QString &path,
                                    const QString &text)
{
    // The sources are tried in order, each only when the ones before gave nothing: the charset
    // remembered for a saved paper, a charset declared in the text, detection over the text's
    // CP932 bytes (lowercased), and the converter's default. The result then passes through
    // ResolveAsciiCharset.
    QString name;
    if (!path.isEmpty())
        files.GetRememberedCharset(path, name);
    if (name.isEmpty())
        name = converter.ReadDeclaredCharset(text, false);
    if (name.isEmpty()) {
        converter.DetectCharset(Cp932::encode(text), name);
        name = name.toLower();
    }
    if (name.isEmpty())
        converter.GetDefaultCharset(name);
    converter.ResolveAsciiCharset(name);
    return name;
}

QByteArray PrintHandOff::PrintBytes(CTextCodeConverter &converter, const QString &text, QString &charset)
{
    const CodeNames::Code code = CodeNames::code(charset);
    QByteArray bytes;
    QString back;
    // The text is carried in charset only when converting it there and back gives the same text,
    // and a UTF-16 charset is never used. Otherwise charset becomes "utf-8", and the caller sees
    // that through the reference.
    const bool carried = !code.utf16 && converter.ConvertToCharset(charset, text, bytes)
        && converter.ConvertToUnicode(charset, bytes, back) && back == text;
    if (!carried) {
        charset = QStringLiteral("utf-8");
        bytes = text.toUtf8();
    }
    // Bytes from the first NUL on are dropped. A preview's file therefore holds exactly one NUL,
    // the one LaunchPrintTool adds at its end.
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return bytes;
}

PrintHandOff::PrintFile PrintHandOff::MakePrintFile(const CFileSet &files, CTextCodeConverter &converter,
                                                    const QString &path, bool markers, const QString &editorText)
{
    PrintFile file;
    // An unsaved paper gives no name; both the print file's name and the title come from this.
    file.paperName = path.isEmpty() ? QString() : QFileInfo(path).fileName();
    const QString text = PrintText(editorText, markers);
    file.charset = ChooseCharset(files, converter, path, text);
    file.bytes = PrintBytes(converter, text, file.charset);
    return file;
}

bool PrintHandOff::CanPreview(bool newPaper, const QString &ext)
{
    return !newPaper && (CFileSet::IsHtmlExt(ext, TRUE) || ext.compare(QLatin1String(".txt"), Qt::CaseInsensitive) == 0);
}

bool PrintHandOff::UsesPrintTool(const QString &ext, bool editorShowsPaper)
{
    return ext.compare(QLatin1String(".txt"), Qt::CaseInsensitive) == 0
        || (CFileSet::IsHtmlExt(ext, TRUE) && editorShowsPaper);
}

QString PrintHandOff::FileFailedMessage()
{
    return QStringLiteral("印刷ファイルの作成に失敗しました。");
}

QString PrintHandOff::LinkFailedMessage()
{
    return QStringLiteral("印刷プログラムとの連携に失敗しました。");
}

QString PrintHandOff::StillStartingMessage()
{
    return QStringLiteral("印刷プログラムが印刷の準備をしています。準備ができるまでしばらくお待ちください。");
}

QString PrintHandOff::PdfFileMessage(const QString &path)
{
    return QStringLiteral("プリンタが見つからないため、PDFファイルに印刷します。\n%1").arg(path);
}

QString PrintHandOff::PrintFileName(const QString &paperName)
{
    // Example: "notes.txt" gives ext ".txt" and the base "notes". "README" gives no ext and keeps
    // the whole name as the base.
    const QString suffix = QFileInfo(paperName).suffix();
    const QString ext = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    return PathLimits::FittedName(VopaNames::kPrintFilePrefix, paperName.chopped(ext.size()), ext);
}

PrintHandOff::Launch PrintHandOff::LaunchPrintTool(const PrintFile &file, Caller caller)
{
    // Any earlier tool is ended first, because one hand-off drives one tool.
    ClosePrintTool();
    const QString path = HandOffFile::path(PrintFileName(file.paperName));
    // A preview's file ends with one NUL byte; the print dialog's file does not.
    const QByteArray content = caller == Caller::PreviewCommand ? file.bytes + QByteArray(1, '\0') : file.bytes;
    if (path.isEmpty() || !HandOffFile::create(path, content))
        return Launch::FileFailed;
    m_printFile = path;
    qint64 pid = 0;
    // The path, charset and title go as separate arguments. The title is the paper name without
    // its last suffix, which is empty for a new paper.
    const QStringList arguments{path, VopaNames::kPrintCharsetMark + file.charset,
                                VopaNames::kPrintTitleMark + QFileInfo(file.paperName).completeBaseName()};
    // On a failed start, the file is removed and no path is kept.
    if (!QProcess::startDetached(m_program, arguments, QString(), &pid) || pid <= 0) {
        HandOffFile::remove(path);
        m_printFile.clear();
        return Launch::StartFailed;
    }
    m_pid = pid;
    // This may be -1; PollTool then relies on the time bound to decide that the tool failed.
    m_pidfd = openProcess(pid);
    m_toldStillStarting = false;
    if (caller == Caller::PreviewCommand)
        m_pending.append(PRINT_ORDER_PREVIEW);
    m_waited.start();
    m_poll.start();
    return Launch::Started;
}

void PrintHandOff::PollTool()
{
    // Only windows of the started process count; windows of any other instance are passed over.
    for (const WindowId window : FindWindows(VopaNames::kQorbinClass)) {
        if (GetWindowProcessId(window) != m_pid)
            continue;
        // Blocks for up to kPresenceTimeoutMs on each window. No answer, or any other answer,
        // moves on to the next window.
        const std::optional<LRESULT> answer = SendMessageTimeout(window, WM_VOPA_PRINTCOMMAND, PRINT_ORDER_PRESENCE,
                                                                 LPARAM(Window()), kPresenceTimeoutMs);
        if (answer != PRINT_PRESENT)
            continue;
        m_poll.stop();
        m_tool = window;
        // The tool read the file (and removed it) before its window could
        // be found; the name may serve the next print now.
        m_printFile.clear();
        // Queued orders go out in the order they were given, and the queue is left empty.
        for (const WPARAM order : std::exchange(m_pending, {}))
            PostMessage(m_tool, WM_VOPA_PRINTCOMMAND, order, LPARAM(Window()));
        emit Ready();
        return;
    }
    // Without a handle on the process its end cannot be seen: the bound
    // ends the wait then.
    if (processGone(m_pidfd) || (m_pidfd < 0 && m_waited.elapsed() > kAnswerBoundMs)) {
        // The tool is ended and forgotten before StartFailed is emitted, so handlers find no tool.
        ClosePrintTool();
        emit StartFailed();
        return;
    }
    // Example: after 10.5 s with the process alive and no answer, StillStarting is emitted once,
    // and polling goes on.
    if (m_waited.elapsed() > kAnswerBoundMs && !std::exchange(m_toldStillStarting, true))
        emit StillStarting();
}

bool PrintHandOff::Order(WPARAM order)
{
    // A ready tool gets the order at once, and the post's result is the answer.
    if (m_tool)
        return PostMessage(m_tool, WM_VOPA_PRINTCOMMAND, order, LPARAM(Window()));
    // No tool was started, so the order is refused.
    if (!m_pid)
        return false;
    // While the tool is starting, the order is kept until PollTool finds its window.
    m_pending.append(order);
    return true;
}

void PrintHandOff::ClosePrintTool()
{
    if (m_tool)
        PostMessage(m_tool, WM_QUIT);
    else if (m_pidfd >= 0)
        signalProcess(m_pidfd, SIGTERM); // still starting: it has no window to be told by yet
    HandOffFile::remove(m_printFile);
    // Forget clears the pid, so event() ignores any later reply from that tool.
    Forget();
}

void PrintHandOff::Forget()
{
    m_poll.stop();
    m_printFile.clear();
    m_pid = 0;
    // The pidfd is closed once and then set to -1.
    if (m_pidfd >= 0)
        ::close(m_pidfd);
    m_pidfd = -1;
    m_tool = 0;
    m_pending.clear();
}

bool PrintHandOff::event(QEvent *event)
{
    if (event->type() != WindowMessageEvent::eventType())
        return QObject::event(event);
    auto *message = static_cast<WindowMessageEvent *>(event);
    // Replies count only from the tool this object started.
    if (message->message() != WM_COMMAND || !m_pid || message->senderPid() != m_pid)
        return true;
    if (message->wParam() == ID_PRINT_SETUPDONE)
        emit SetupDone();
    else if (message->wParam() == ID_PRINT_STARTED)
        emit PrintStarted(QString::fromUtf8(message->data()));
    else if (message->wParam() == ID_PRINT_FAILED) {
        // Answered: the user is told here.
        message->setResult(1);
        emit PrintFailed(QString::fromUtf8(message->data()));
    }
    return true;
}
