/*
 * Side strip of the text editor that lists the files the open paper links to and takes dropped
 * files as new links. Links are parsed from the editor's text and loaded into a list widget that
 * is made on first need. The strip asks the frame to lay out the paper area again when it gains or
 * loses links. A removal deletes the link's text through the editor, a drop is handed to the
 * editor's linking, and opening goes to the frame. The strip can be closed down to its caption, a
 * choice kept in the profile, and the closed caption is drawn sideways for the side placements.
 */
#include "editors/CEditFileBox.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "editors/CEditEx.h"
#include "editors/CEditFileList.h"
#include "editors/CEditFrame.h"
#include "editors/DroppedFiles.h"
#include "platform/VopaSet.h"
#include "platform/gui/FontSubstitution.h"
#include "platform/gui/MessageBeep.h"
#include "platform/gui/Prompt.h"
#include "store/FileLinks.h"
#include "store/PathParts.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Profile section where the strip's open state is kept.
const QString kAttach = QStringLiteral("Window\\Attach");
// Height of the caption bar across the top of the open strip; the list sits below it.
constexpr int kCaptionHeight = 20;

} // namespace

CEditFileBox::CEditFileBox(CEditFrame *frame, CEditEx *editor, QWidget *parent)
    : QWidget(parent)
    , m_frame(frame)
    , m_editor(editor)
{
    setMouseTracking(true);
    setAcceptDrops(true);
    // Open unless the profile says otherwise, since a missing entry reads as 1.
    m_bOpen = __GetProfileInt(kAttach, QStringLiteral("Show"), 1) != 0;
}

CEditFileList *CEditFileBox::List()
{
    // Made with the first paper that has links: most papers have none, and
    // the strip waits hidden until one does.
    if (m_list)
        return m_list;
    // Its open, remove and drop requests come back to this strip, which passes them on to the
    // editor and the frame.
    m_list = new CEditFileList(this);
    m_list->setGeometry(ListRect());
    m_list->setVisible(m_bOpen);
    connect(m_list, &CEditFileList::openRequested, this, &CEditFileBox::OpenLink);
    connect(m_list, &CEditFileList::removeRequested, this, &CEditFileBox::RemoveLink);
    connect(m_list, &CEditFileList::filesDropped, this, &CEditFileBox::AddDroppedFiles);
    return m_list;
}

QRect CEditFileBox::ListRect() const
{
    // Inside the one-pixel border and below the caption: for a 200 by 120 strip this is 198 by 98
    // at (1, 21).
    return QRect(1, kCaptionHeight + 1, width() - 2, height() - kCaptionHeight - 2);
}

QSize CEditFileBox::sizeHint() const
{
    // Both sides take the same value, the open size or the closed size.
    const int size = m_bOpen ? kOpenSize : kClosedSize;
    return QSize(size, size);
}

QRect CEditFileBox::CaptionRect() const
{
    // The caption's place follows the frame's placement of the strip; 0 and 1 are drawn as upright
    // side strips, and any value other than 0, 2 and 3 gets the default rectangle.
    switch (m_frame->GetAttachAline()) {
    case 0: return QRect(QPoint(1, 0), QPoint(15, 103));
    case 2: return QRect(QPoint(1, 1), QPoint(104, 16));
    case 3: return QRect(QPoint(1, 0), QPoint(104, 15));
    default: return QRect(QPoint(0, 1), QPoint(15, 104));
    }
}

QRect CEditFileBox::CloseBoxRect() const
{
    // A 14-pixel square, 2 pixels from the right edge and 3 from the top, inside the caption bar.
    return QRect(width() - 16, 3, 14, 14);
}

void CEditFileBox::RefreshFromText(const QString &text, bool forceLayout)
{
    const bool html = !m_frame->IsNewPaper() && m_frame->IsHtmlExt(m_frame->GetOpenPaperExt());
    // An empty argument means the editor's current text is read instead.
    const QString source = text.isEmpty() ? m_editor->GetWindowText() : text;
    RefreshFromLinks(FileLinks::Parse(source, html, m_frame->GetOpenPaperPath()), forceLayout);
}

void CEditFileBox::RefreshFromLinks(const QStringList &links, bool forceLayout)
{
    const bool before = m_bHasLinks;
    const QString ext = m_frame->GetOpenPaperExt();
    const bool newPaper = m_frame->IsNewPaper();
    const bool html = !newPaper && m_frame->IsHtmlExt(ext);
    // With no links and no list yet, no list is created and the count is zero; otherwise the list
    // loads the links and returns the count.
    m_nLinks = links.isEmpty() && !m_list ? 0 : List()->LoadLinks(links);
    // Only text and HTML papers carry links.
    m_bHasLinks = m_nLinks > 0 && (newPaper || m_frame->IsTextExt(ext) || html);
    // A new paper's attachment flag is left alone, while a saved paper's flag is set to match
    // whether links are shown.
    if (!newPaper && m_frame->GetAttachmentFlag() != m_bHasLinks)
        m_frame->SetAttachmentFlag(m_bHasLinks);
    // The paper area is laid out again only when the link state changes or a layout is forced.
    if (forceLayout || m_bHasLinks != before)
        m_frame->LayoutPaperArea(m_bHasLinks);
    update();
}

void CEditFileBox::RemoveLink(const QString &path)
{
    if (m_editor->IsReadOnly()) {
        // Nothing is removed from a read-only paper; the user hears a beep instead.
        MessageBeep(0xFFFFFFFF);
        return;
    }
    // Only the first place the link's text appears is selected and deleted through the editor; a
    // path not found in the text changes nothing.
    const QString link = QStringLiteral("file://") + path;
    const int at = int(m_editor->GetWindowText().indexOf(link));
    if (at < 0)
        return;
    m_editor->SetSel(at, at + int(link.size()), TRUE);
    m_editor->DeleteSelection(TRUE);
}

void CEditFileBox::OpenLink(const QString &path)
{
    if (path.isEmpty())
        return;
    // Papers in the box open in this program; anything else goes to the desktop.
    if (m_frame->IsInBox(path)) {
        m_frame->OpenPath(path);
        return;
    }
    // A link written in a paper runs nothing unasked.
    if (!QFileInfo(path).isDir() && FileLinks::IsRunnable(path)
        && !Prompt::AskYesNo(this, LoadString(IDS_ASK_RUN_ATTACHMENT).arg(PathParts::FileName(path)), Prompt::No))
        return;
    // Reached for folders, for files that are not runnable, and for runnable ones the user agreed
    // to run, with No as the default answer.
    m_frame->OpenWithDesktop(path);
}

void CEditFileBox::SetOpen(bool open)
{
    m_bOpen = open;
    // Kept in the profile, so the next strip starts the same way.
    __WriteProfileInt(kAttach, QStringLiteral("Show"), open ? 1 : 0);
    if (m_list)
        m_list->setVisible(open);
    // Opening reloads the links from the editor's text and forces a layout.
    if (open)
        RefreshFromText(QString(), true);
    // The frame's layout is recomputed whether the strip opened or closed.
    m_frame->RecalcLayout();
    update();
}

void CEditFileBox::AddDroppedFiles(const QStringList &paths)
{
    // The editor's linking checks for read-only papers, duplicates, the link limit and the paper's
    // own path, and writes a line into the text for each link it adds.
    m_editor->LinkFiles(paths);
}

void CEditFileBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The list, once made, follows the strip's size.
    if (m_list)
        m_list->setGeometry(ListRect());
}

void CEditFileBox::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    // The release acts, not the press: the close box works only while the strip is open, and the
    // caption only while it is closed.
    if (m_bOpen && CloseBoxRect().contains(point)) {
        SetOpen(false);
        return;
    }
    if (!m_bOpen && CaptionRect().contains(point)) {
        SetOpen(true);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void CEditFileBox::mouseMoveEvent(QMouseEvent *event)
{
    // Hover turns on at the first move over the open strip and repaints only the close box, which
    // is drawn only while hovered.
    if (m_bOpen && !m_bHover) {
        m_bHover = true;
        update(CloseBoxRect());
    }
    QWidget::mouseMoveEvent(event);
}

void CEditFileBox::leaveEvent(QEvent *event)
{
    // Leaving the strip hides the close box again.
    if (m_bHover) {
        m_bHover = false;
        update(CloseBoxRect());
    }
    QWidget::leaveEvent(event);
}

void CEditFileBox::dragEnterEvent(QDragEnterEvent *event)
{
    // Only files are taken, and none while the paper is read-only; they are linked, never moved,
    // so the action is a copy.
    if (DroppedFiles(event->mimeData()).isEmpty() || m_editor->IsReadOnly()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void CEditFileBox::dropEvent(QDropEvent *event)
{
    // A read-only paper is not checked again here; the editor's linking beeps and adds nothing.
    const QStringList paths = DroppedFiles(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    AddDroppedFiles(paths);
}

void CEditFileBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor face = palette().color(QPalette::Button);
    // A white ground under everything, then the caption bar in the button colour when the strip is
    // open.
    p.fillRect(rect(), Qt::white);
    p.setFont(MakeFont(m_frame->LoadLangString(IDS_TAB_FONT), 9));
    const QString caption = LoadString(IDS_FILE_LINKS);
    if (m_bOpen) {
        p.fillRect(QRect(0, 0, width(), kCaptionHeight), face);
        p.setPen(palette().color(QPalette::ButtonText));
        // The caption text starts 5 pixels in from the left, with its top 5 pixels down.
        p.drawText(QPoint(5, 5 + p.fontMetrics().ascent()), caption);
        if (m_bHover) {
            const QRect box = CloseBoxRect();
            p.fillRect(box, face);
            p.setPen(palette().color(QPalette::Dark));
            p.drawRect(box.adjusted(0, 0, -1, -1));
            // The two diagonals of the close box, 3 pixels in at their starts and 2 at their ends.
            p.drawLine(box.topLeft() + QPoint(3, 3), box.bottomRight() - QPoint(2, 2));
            p.drawLine(QPoint(box.right() - 2, box.top() + 3), QPoint(box.left() + 3, box.bottom() - 2));
        }
    } else {
        PaintClosed(p);
    }
    // A one-pixel frame in the button colour around the whole strip, open or closed.
    p.setPen(face);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CEditFileBox::PaintClosed(QPainter &p)
{
    const QRect caption = CaptionRect();
    const int aline = m_frame->GetAttachAline();
    // Placements 0 and 1 are the upright side strips.
    const bool vertical = aline == 0 || aline == 1;
    p.fillRect(caption, palette().color(QPalette::Button));
    // The state mark: filled while the open paper has links.
    const QRect mark = vertical ? QRect(caption.left() + 2, caption.top() + 2, 12, 12)
                                : QRect(caption.left() + 2, caption.top() + 1, 12, 12);
    const QColor linked(12, 52, 114);
    p.setPen(linked);
    p.setBrush(m_frame->GetAttachmentFlag() ? QBrush(linked) : QBrush(Qt::NoBrush));
    // The 12-pixel mark shrunk by 2 on each side gives an 8-pixel circle, filled in the link
    // colour while the frame's attachment flag is set.
    p.drawEllipse(mark.adjusted(2, 2, -2, -2));
    p.setBrush(Qt::NoBrush);
    // The caption text is in the link colour while the paper has links, and in the dark colour
    // otherwise.
    p.setPen(m_frame->GetAttachmentFlag() ? linked : palette().color(QPalette::Dark));
    const QString text = LoadString(IDS_FILE_LINKS);
    if (!vertical) {
        p.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, text);
        return;
    }
    // Side strips: the caption runs downwards, shrunk until it fits.
    QFont font = p.font();
    // Sizes tried are 16, 14, 12, 10, 9, 8 and so on down to 1, and at 0 nothing is drawn. For
    // placement 0 the caption ends at x 15 and y 103, so a size fits when its line height is at
    // most 14 and the text is at most 99 pixels long.
    int size = 16;
    for (; size > 0; size = size * 9 / 10) {
        font.setPixelSize(size);
        const QFontMetrics metrics(font);
        if (metrics.height() <= (caption.right() + 1) * 9 / 10
            && metrics.horizontalAdvance(text) <= (caption.bottom() + 8) * 9 / 10)
            break;
    }
    if (size <= 0)
        return;
    p.setFont(font);
    p.save();
    // The origin moves to the caption's centre, one pixel further right for placement 0, and turns
    // a quarter so the text runs downwards.
    p.translate(caption.center() + QPoint(aline == 0 ? 1 : 0, 0));
    p.rotate(90);
    // Width and height are swapped because the rectangle is laid out in the turned coordinates,
    // centred on the origin.
    p.drawText(QRect(-caption.height() / 2, -caption.width() / 2, caption.height(), caption.width()),
               Qt::AlignCenter | Qt::TextSingleLine, text);
    p.restore();
}
