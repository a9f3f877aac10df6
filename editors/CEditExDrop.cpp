// What is dropped on the text editor: text where the pointer is, the
// editor's own selection moved, and files through the drop menus (paste
// here, join, open, link, insert the title). The band along the view's
// border scrolls it while something is dragged there.

#include "editors/CEditEx.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "editors/CEditFrame.h"
#include "editors/DroppedFiles.h"
#include "platform/WholeFile.h"
#include "platform/gui/Prompt.h"
#include "store/FileLinks.h"
#include "store/PaperText.h"

#include <QAction>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>

namespace {

// The band along the view's border where a drag scrolls it.
constexpr int kDragScrollInset = 11;

QAction *addItem(QMenu &menu, UINT id, const QString &text)
{
    QAction *action = menu.addAction(text);
    action->setData(id);
    return action;
}

} // namespace

bool CEditEx::AcceptsDrop(const QDropEvent *e) const
{
    // Nothing is dropped on a write-protected paper.
    if (IsReadOnly() || !isEnabled())
        return false;
    const QMimeData *data = e->mimeData();
    return data->hasText() || !DroppedFiles(data).isEmpty();
}

Qt::DropAction CEditEx::DropEffect(const QDropEvent *e) const
{
    // Files are read, never taken away from where they lie.
    if (!DroppedFiles(e->mimeData()).isEmpty())
        return Qt::CopyAction;
    return (e->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction;
}

void CEditEx::dragEnterEvent(QDragEnterEvent *e)
{
    if (!AcceptsDrop(e)) {
        e->ignore();
        return;
    }
    setFocus();
    e->setDropAction(DropEffect(e));
    e->accept();
}

void CEditEx::dragMoveEvent(QDragMoveEvent *e)
{
    if (!AcceptsDrop(e)) {
        e->ignore();
        return;
    }
    const QPoint point = e->position().toPoint();
    m_dragScrollPoint = point;
    // One line per move in the band; while the pointer rests there the
    // timer goes on.
    if (DragScroll(point))
        m_dragScrollTimer.start();
    else
        m_dragScrollTimer.stop();
    ShowDropCaret(FromDocPos(DocPosAt(point)));
    if (!hasFocus())
        setFocus();
    e->setDropAction(DropEffect(e));
    e->accept();
}

void CEditEx::dragLeaveEvent(QDragLeaveEvent *)
{
    m_dragScrollTimer.stop();
    ShowDropCaret(-1);
}

bool CEditEx::DragScroll(const QPoint &point)
{
    const QRect client = viewport()->rect();
    const QRect inner = client.adjusted(kDragScrollInset, kDragScrollInset, -kDragScrollInset, -kDragScrollInset);
    if (!client.contains(point) || inner.contains(point))
        return false;
    if (point.y() < inner.top())
        LineScroll(-1);
    else if (point.y() > inner.bottom())
        LineScroll(1);
    else
        horizontalScrollBar()->triggerAction(point.x() < inner.left() ? QAbstractSlider::SliderSingleStepSub
                                                                      : QAbstractSlider::SliderSingleStepAdd);
    return true;
}

void CEditEx::ShowDropCaret(int pos)
{
    if (m_dropCaretPos == pos)
        return;
    m_dropCaretPos = pos;
    viewport()->update();
}

void CEditEx::dropEvent(QDropEvent *e)
{
    m_dragScrollTimer.stop();
    ShowDropCaret(-1);
    if (!AcceptsDrop(e)) {
        e->ignore();
        return;
    }
    const int pos = FromDocPos(DocPosAt(e->position().toPoint()));
    int s, end;
    GetSel(s, end);
    if (m_bDragSource && e->source() == this) {
        // Never onto the dragged selection itself.
        if (pos >= s && pos <= end) {
            e->ignore();
            return;
        }
        if (DropEffect(e) == Qt::MoveAction) {
            m_dropOnSelfPos = pos;
            e->setDropAction(Qt::MoveAction);
            e->accept();
            return;
        }
    }
    const QStringList files = DroppedFiles(e->mimeData());
    e->setDropAction(DropEffect(e));
    e->accept();
    if (!files.isEmpty()) {
        // The menus open once the drop has returned, so the program the
        // files came from is not kept waiting.
        const QPoint global = mapToGlobal(EditorPoint(e->position().toPoint()));
        QMetaObject::invokeMethod(
            this, [this, files, global, pos] { DropFiles(files, global, pos); }, Qt::QueuedConnection);
        return;
    }
    // Text arrives as UTF-8 (text/plain), every character of it, and the
    // marks of stray bytes from this program's papers in the private format.
    const QString text = OfferedText(e->mimeData(), FALSE, pos, pos);
    ReplaceRecorded(pos, pos, text, KindPlain);
    SetSel(pos, pos + int(text.size()), TRUE);
    Redraw();
}

int CEditEx::RunDropMenu(QMenu &menu, const QPoint &globalPos)
{
    const QAction *chosen = Prompt::RunMenu(menu, globalPos);
    return chosen ? chosen->data().toInt() : int(ID_DROP_CANCEL);
}

void CEditEx::DropFiles(const QStringList &paths, const QPoint &globalPos, int pos)
{
    CEditFrame *frame = GetFrame();
    if (!frame || IsReadOnly())
        return;
    SetSel(pos, pos, FALSE);
    if (!frame->IsNewPaper() && QFileInfo(paths.constFirst()).suffix().compare(u"txt", Qt::CaseInsensitive) == 0) {
        DropTextFile(paths.constFirst(), globalPos, pos);
        return;
    }
    DropOtherFile(paths, globalPos, pos);
}

void CEditEx::DropTextFile(const QString &path, const QPoint &globalPos, int pos)
{
    // Too large to read: it can still be opened (and refused there),
    // linked or named.
    if (WholeFile::isTooLarge(path)) {
        DropOtherFile({path}, globalPos, pos);
        return;
    }
    const QFileInfo info(path);
    if (info.size() > kBigDropBytes
        && !Prompt::AskYesNo(this, LoadString(IDS_ASK_READ_BIG_FILE).arg(info.fileName()).arg(info.size() >> 20),
                             Prompt::No))
        return;
    QString text;
    if (!GetFrame()->ReadTextFile(path, text)) {
        Prompt::Information(this, IDS_READ_FAILED);
        return;
    }
    // A UTF-16 file's lone surrogates are no marks of stray bytes here.
    text = ForeignText(std::move(text));
    QMenu menu(this);
    addItem(menu, ID_DROP_PASTE, QStringLiteral("この位置に貼り付け"));
    addItem(menu, ID_DROP_JOIN, QStringLiteral("文末に結合"));
    menu.addSeparator();
    addItem(menu, ID_DROP_OPEN, QStringLiteral("ドロップしたファイルを開く"));
    addItem(menu, ID_DROP_LINK, QStringLiteral("この紙にリンクする"));
    menu.addSeparator();
    addItem(menu, ID_DROP_TITLE, LoadString(IDS_PASTE_TITLE_HERE));
    menu.addSeparator();
    addItem(menu, ID_DROP_CANCEL, QStringLiteral("キャンセル"));
    switch (RunDropMenu(menu, globalPos)) {
    case ID_DROP_PASTE:
        InsertDropped(pos, PaperText::ToCrLf(text));
        break;
    case ID_DROP_JOIN: {
        const int end = GetWindowTextLength();
        const QString joined = QStringLiteral("\r\n") + PaperText::ToCrLf(text);
        ReplaceRecorded(end, end, joined, KindPlain);
        SetSel(end, end + int(joined.size()), TRUE);
        Redraw();
        break;
    }
    case ID_DROP_OPEN:
        GetFrame()->OpenPath(path);
        break;
    case ID_DROP_LINK:
        LinkFiles({path});
        break;
    case ID_DROP_TITLE:
        InsertDropped(pos, info.completeBaseName());
        break;
    default:
        break;
    }
}

void CEditEx::DropOtherFile(const QStringList &paths, const QPoint &globalPos, int pos)
{
    const bool newPaper = GetFrame()->IsNewPaper();
    QMenu menu(this);
    addItem(menu, ID_DROP_OPEN, QStringLiteral("ファイルを開く"));
    addItem(menu, ID_DROP_LINK, QStringLiteral("この紙にリンクする"));
    menu.addSeparator();
    if (!newPaper) {
        addItem(menu, ID_DROP_TITLE, LoadString(IDS_PASTE_TITLE_HERE));
        menu.addSeparator();
    }
    addItem(menu, ID_DROP_CANCEL, QStringLiteral("キャンセル"));
    switch (RunDropMenu(menu, globalPos)) {
    case ID_DROP_OPEN:
        GetFrame()->OpenPath(paths.constFirst());
        break;
    case ID_DROP_LINK:
        LinkFiles(paths);
        break;
    case ID_DROP_TITLE:
        InsertDropped(pos, QFileInfo(paths.constFirst()).completeBaseName());
        break;
    default:
        break;
    }
}

void CEditEx::InsertDropped(int pos, QString text)
{
    // No span inside a span: where the text before pos leaves a marker
    // open, the dropped text comes without its markers.
    if (IsTextPaper() && text.contains(QChar(kMarkerOpen)) && ClassifyMarkers(GetTextRange(0, pos), nullptr) != 0)
        text = StripMarkers(text);
    ReplaceRecorded(pos, pos, text, KindPlain);
    SetSel(pos, pos + int(text.size()), TRUE);
    Redraw();
}

void CEditEx::LinkFiles(const QStringList &paths)
{
    // Files dropped on the attachment strip leave the keyboard with the
    // editor: a word being composed goes in where it was composed before
    // the links move the caret, or its next Enter would put it after them.
    CommitComposition();
    CEditFrame *frame = GetFrame();
    if (!frame || IsReadOnly()) {
        Beep();
        return;
    }
    const QString own = frame->GetOpenPaperPath();
    const bool html = !frame->IsNewPaper() && frame->IsHtmlExt(frame->GetOpenPaperExt());
    QStringList linked = FileLinks::Parse(GetWindowText(), html, own);
    bool added = false;
    for (const QString &path : paths) {
        if (linked.contains(path)) {
            Prompt::Information(this, IDS_ALREADY_ATTACHED);
            continue;
        }
        if (!own.isEmpty() && path == own) {
            Prompt::Information(this, IDS_CANNOT_ATTACH);
            continue;
        }
        if (linked.size() >= FileLinks::kMaxLinks) {
            Prompt::Information(this, IDS_TOO_MANY_ATTACHMENTS);
            break;
        }
        const QString line = FileLinks::LinkLine(path);
        if (line.isEmpty()) {
            Prompt::Information(this, LoadString(IDS_NAME_NOT_LINKABLE).arg(path));
            continue;
        }
        const int at = html ? FileLinks::InsertPosition(GetWindowText(), true) : GetWindowTextLength();
        ReplaceRecorded(at, at, line, KindPlain);
        Redraw();
        linked.append(path);
        added = true;
    }
    if (added)
        frame->SetAttachmentFlag(true);
}
