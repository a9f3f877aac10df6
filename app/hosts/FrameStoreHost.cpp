/*
 * Reports long file operations to the user and answers the store's questions. FileOperationBegins
 * opens a WorkProgress window and records the total, FileOperationGoesOn and FileOperationCopies
 * step it, and FileOperationEnds destroys it; without a Begins there is no window and every step
 * answers true. It also reads files cut in a file manager from the clipboard, turns the store's
 * confirmations into prompts, blanks the browser before papers move, and defers notices until the
 * event loop runs again.
 */
#include "app/hosts/FrameStoreHost.h"

#include "app/boxes/BoxSwitch.h"
#include "app/frame/CMainFrame.h"
#include "app/papers/PaperRoad.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "editors/CWBParent.h"
#include "platform/gui/Prompt.h"
#include "platform/gui/WorkProgress.h"
#include "platform/ipc/WindowMessageEvent.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

FrameStoreHost::FrameStoreHost(CMainFrame &frame)
    : m_frame(frame)
{
}

FrameStoreHost::~FrameStoreHost() = default;

void FrameStoreHost::FileOperationBegins(qsizetype total, bool copy)
{
    m_total = total;
    m_done = 0;
    // The progress window, like the prompt below, gets the frame as parent only while the frame is
    // visible.
    m_progress = std::make_unique<WorkProgress>(m_frame.isVisible() ? &m_frame : nullptr, LoadString(IDS_PROGRAM_TITLE),
                                                LoadString(copy ? IDS_COPYING_PAPERS : IDS_MOVING_PAPERS));
}

bool FrameStoreHost::FileOperationGoesOn(qsizetype done)
{
    m_done = done;
    // The answer is Step's, or true when no window is open.
    return !m_progress || m_progress->Step(done, m_total);
}

bool FrameStoreHost::FileOperationCopies(qint64, qint64)
{
    // The window paints and its stop answers within one large file too.
    return !m_progress || m_progress->Step(m_done, m_total);
}

void FrameStoreHost::FileOperationEnds()
{
    m_progress.reset();
}

void FrameStoreHost::SetSavingFlag(bool saving)
{
    m_frame.Boxes().SetSavingFlag(saving);
}

void FrameStoreHost::PostFolderChanged()
{
    PostWindowMessage(&m_frame, WM_VOPA_FOLDERCHANGED);
}

bool FrameStoreHost::GetCutFiles(QStringList &paths)
{
    // Files cut in a file manager: "cut" and then their addresses.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    const QByteArray marks = data ? data->data(QStringLiteral("x-special/gnome-copied-files")) : QByteArray();
    const QList<QByteArray> lines = marks.split('\n');
    // An empty clipboard splits into one empty line, which is not cut, so false is returned and
    // paths is left as it was.
    if (lines.isEmpty() || lines.first().trimmed() != "cut")
        return false;
    paths.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Lines that are not local file URLs are skipped, such as the empty line after a final
        // newline; cut followed by one file URL and a newline gives one path.
        const QUrl url(QString::fromUtf8(lines[i].trimmed()));
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return !paths.isEmpty();
}

FileOps::Answer FrameStoreHost::ConfirmFileOperation(const FileOps::Confirmation &question)
{
    using Answer = FileOps::Answer;
    QString text;
    Prompt::Buttons buttons = Prompt::YesAllNoCancel;
    switch (question.question) {
    case FileOps::Question::Replace:
        text = LoadString(IDS_ASK_REPLACE).replace(QLatin1String("%s"), QFileInfo(question.target).fileName());
        break;
    case FileOps::Question::DeletePermanently:
        text = LoadString(IDS_ASK_DELETE_FOR_GOOD).replace(QLatin1String("%d"), QString::number(question.count));
        // Only this question is asked with YesNo; the other two use YesAllNoCancel.
        buttons = Prompt::YesNo;
        break;
    case FileOps::Question::NoTrash:
        text = LoadString(IDS_ASK_DELETE_NO_TRASH).replace(QLatin1String("%s"), QFileInfo(question.path).fileName());
        break;
    }
    // Each answers whether a paper goes for good.
    switch (Prompt::AskBeforeLosing(m_frame.isVisible() ? &m_frame : nullptr, text, buttons, Prompt::QuestionIcon,
                                    LoadString(IDS_FILE_OPERATION))) {
    case Prompt::Yes:
        return Answer::Yes;
    case Prompt::YesToAll:
        return Answer::YesToAll;
    case Prompt::Cancel:
        return Answer::Cancel;
    // Any other answer, No included, is taken as No.
    default:
        return Answer::No;
    }
}

void FrameStoreHost::ReleaseBrowser()
{
    // Papers are about to move: the browser shows the blank page first.
    CWBParent *host = m_frame.MainHost();
    if (host && host->GetBrowser())
        m_frame.Papers().Html().ShowFileInBrowser(QStringLiteral("about:blank"));
}

void FrameStoreHost::Tell(const QString &text)
{
    // Met in the middle of reading a box: said once the list is whole.
    QTimer::singleShot(0, &m_frame, [frame = &m_frame, text] { frame->Papers().TellKeptAside(text); });
}
