/*
 * Runs the tag program: Create opens the IPC endpoint, registers this object as the tag host and
 * starts the watch timer. Messages from other programs arrive as WindowMessageEvent in event,
 * which rebuilds or raises the notes, makes a bookmark or closes. m_notes maps each tag's Date key
 * to its note widget, which this object deletes; Close stops listening and emits closed for main
 * to quit.
 */
#include "vopatag/CTagProgram.h"

#include "common/Names.h"
#include "platform/VopaSet.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "vopatag/CTagNote.h"

#include <QCursor>
#include <QTimerEvent>

namespace {

const QSet<UINT> kAccepted{WM_VOPA_TAGSHOW, WM_VOPA_TAGCHANGED, WM_VOPA_TAGACTIVATE, WM_VOPA_TAGBOOKMARK, WM_CLOSE};

} // namespace

CTagProgram::CTagProgram() = default;

CTagProgram::~CTagProgram()
{
    // The notes are top-level widgets with no parent, so they are deleted here.
    qDeleteAll(m_notes);
}

bool CTagProgram::Create()
{
    m_endpoint = new IpcEndpoint(VopaNames::kTagClass, VopaNames::kTagClass, this, this);
    m_endpoint->setAcceptedMessages(kAccepted);
    AttachTagHost(this);
    m_watch.start(kWatchMs, this);
    // The timer and host are set up even when the endpoint is not listening; the caller acts on
    // the result.
    return m_endpoint->isListening();
}

WindowId CTagProgram::windowId() const
{
    return m_endpoint ? m_endpoint->id() : 0;
}

QList<CTagNote *> CTagProgram::Notes() const
{
    return m_notes.values();
}

void CTagProgram::ShowAllTags()
{
    RemoveAllTags();
    LoadTags();
    QMap<int, CTagNote *> notes;
    for (const TAGDATA &tag : GetTags()) {
        // Existing notes are reused by tag key and taken out of m_notes, so whatever is left there
        // afterwards has no record.
        CTagNote *note = m_notes.take(tag.Date);
        if (note)
            note->SetTag(tag);
        else
            note = new CTagNote(tag);
        note->show();
        notes.insert(tag.Date, note);
    }
    // Notes whose records went.
    qDeleteAll(m_notes);
    m_notes = notes;
}

void CTagProgram::MakeBookmark()
{
    VopaSet &settings = VopaSet::instance();
    const QString name = settings.getString(QStringLiteral("Recent"), QStringLiteral("0"));
    const QString folder = settings.getString(QStringLiteral("Recent"), QStringLiteral("0P"));
    if (name.isEmpty())
        return;
    // -1 when no box is stored.
    const int box = settings.getInt(QStringLiteral("Recent"), QStringLiteral("0D"), -1);
    AddTag(folder + QLatin1Char('/') + name, box, 0);
    // The main windows keep the tag list too.
    for (WindowId frame : FindWindows(VopaNames::kFrameClass))
        PostMessage(frame, WM_VOPA_TAGSRESET, 0, 0);
}

bool CTagProgram::event(QEvent *event)
{
    if (event->type() != WindowMessageEvent::eventType())
        return QObject::event(event);
    const auto *message = static_cast<WindowMessageEvent *>(event);
    switch (message->message()) {
    case WM_VOPA_TAGSHOW:
    case WM_VOPA_TAGCHANGED:
        ShowAllTags();
        break;
    case WM_VOPA_TAGACTIVATE:
        // Only wParam 1 raises the notes; other values do nothing.
        if (message->wParam() == 1) {
            for (CTagNote *note : std::as_const(m_notes))
                note->raise();
        }
        break;
    case WM_VOPA_TAGBOOKMARK:
        MakeBookmark();
        break;
    case WM_CLOSE:
        Close();
        break;
    default:
        break;
    }
    // Every window message is reported as handled, including those not listed.
    return true;
}

void CTagProgram::Close()
{
    m_watch.stop();
    if (m_endpoint)
        m_endpoint->unregister();
    emit closed();
}

void CTagProgram::timerEvent(QTimerEvent *event)
{
    // A main window that closed before this program could be found leaves
    // it to itself: it goes when neither a main window nor the station runs.
    if (event->timerId() == m_watch.timerId() && !FindWindow(VopaNames::kFrameClass)
        && !FindWindow(QString(), VopaNames::kDadidedTitle))
        Close();
}

quint64 CTagProgram::FindTagWindow()
{
    // The host finds itself: its own endpoint id, or 0 before Create.
    return windowId();
}

bool CTagProgram::StartTagProgram()
{
    return false; // this is the tag program
}

bool CTagProgram::PostToTagWindow(quint64 window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostMessage(window, message, wParam, lParam);
}

QPoint CTagProgram::CursorPos()
{
    return QCursor::pos();
}
