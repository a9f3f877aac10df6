#include "dadided/CDropTarget.h"

#include "common/Names.h"
#include "common/StringTable.h"
#include "dadided/CDropDlg.h"
#include "dadided/CMainWnd.h"
#include "dadided/DropBlocks.h"
#include "dadided/HtmlClipboardFormat.h"
#include "platform/VopaSet.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/NamedBlock.h"
#include "platform/ipc/WindowMessageEvent.h"

#include <QAction>
#include <QCursor>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

namespace {

const QString kSetting = QStringLiteral("Setting");
// The drag's sub-box list: the drop window's own colours.
constexpr COLORREF kBack = 0xFFFFFF;
constexpr COLORREF kText = 0;
constexpr COLORREF kHighlight = 0xC56A31;
constexpr COLORREF kHighlightText = 0xFFFFFF;

// A dropped file is taken when it is a file with something in it that can
// be read.
bool takesFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isReadable() && info.size() > 0;
}

// "見たまま保存(HTML)" (1), "文字だけ保存(TXT)" (2) or nothing (0).
int askFormat(const QPoint &at)
{
    QMenu menu;
    menu.addAction(LoadString(61300))->setData(1);
    menu.addAction(LoadString(61301))->setData(2);
    menu.addSeparator();
    menu.addAction(LoadString(61298))->setData(0);
    const QAction *chosen = menu.exec(at);
    return chosen ? chosen->data().toInt() : 0;
}

} // namespace

CDropTarget::CDropTarget(CDropDlg &owner)
    : m_owner(owner)
    , m_bPopup(__GetProfileInt(kSetting, QStringLiteral("Popup"), 1) != 0)
{
    m_dragList.SetOnDrop([this](int level, const QMimeData &mime) {
        m_dragList.SelectLevel(level);
        const bool handed = HandOver(mime, m_owner.DropBox(), QCursor::pos());
        m_bEntered = false;
        PostWindowMessage(&m_owner, WM_VOPA_DROPWINDOW, 9, 0);
        return handed;
    });
}

QStringList CDropTarget::LocalFiles(const QMimeData &mime)
{
    QStringList files;
    for (const QUrl &url : mime.urls()) {
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    return files;
}

bool CDropTarget::Offers(const QMimeData &mime)
{
    return mime.hasText() || mime.hasHtml() || !LocalFiles(mime).isEmpty();
}

bool CDropTarget::OnDragEnter(const QMimeData &mime, const QPoint &point)
{
    m_bEntered = true;
    m_bAccept = Offers(mime);
    if (point.y() < CDropDlg::kTopZone)
        m_owner.SelectRow(-100);
    else if (point.y() / CDropDlg::kRowHeight > m_owner.Rows() - 1)
        m_owner.SelectRow(-200);
    else
        m_owner.SelectRow((point.y() - 7) / CDropDlg::kRowHeight);
    if (!m_bAccept)
        SendWindowMessage(&m_owner, WM_VOPA_DROPWINDOW, 10, 1);
    return m_bAccept;
}

bool CDropTarget::OnDragOver(const QPoint &point)
{
    if (!m_bAccept && !m_bRedrawn) {
        m_bRedrawn = true;
        m_owner.update();
    }
    if (!m_bEntered || !m_bAccept)
        return false;
    if (m_lastOver.isValid() && m_lastOver.elapsed() < kThrottleMs)
        return true;
    m_lastOver.start();
    // One scroll step, then a pause before the next.
    const bool mayScroll = !m_lastScroll.isValid() || m_lastScroll.elapsed() >= kScrollPauseMs;
    if (point.y() < CDropDlg::kTopZone) {
        if (m_owner.FirstShown() > 0 && mayScroll) {
            m_lastScroll.start();
            m_owner.SelectRow(-100);
        }
        return true;
    }
    const int row = (point.y() - CDropDlg::kTopZone) / CDropDlg::kRowHeight;
    if (row > m_owner.Rows() - 1) {
        if (m_owner.LastShown() < m_owner.Boxes().GetCount() && mayScroll) {
            m_lastScroll.start();
            m_owner.SelectRow(-200);
        }
        return true;
    }
    m_owner.SelectRow(row);
    if (m_bPopup)
        OpenSubBoxes(point);
    return true;
}

void CDropTarget::OpenSubBoxes(const QPoint &point)
{
    m_dragList.SetBkColor(kBack);
    m_dragList.SetTextColor(kText);
    m_dragList.SetHighlightColor(kHighlight);
    m_dragList.SetHighlightTextColor(kHighlightText);
    m_dragList.SetLineColor(kHighlight);
    m_owner.OpenSubBoxes(m_dragList, m_owner.RowFromPoint(point));
}

void CDropTarget::OnDragLeave()
{
    m_owner.SelectRow(-1);
    m_bEntered = false;
    if (!m_dragList.IsMenuWindowAt(QCursor::pos())) {
        m_dragList.CloseMenu();
        SendWindowMessage(&m_owner, WM_VOPA_DROPWINDOW, 10, 0);
    }
}

bool CDropTarget::OnDrop(const QMimeData &mime)
{
    if (!m_bEntered || !m_bAccept)
        return false;
    HandOver(mime, m_owner.DropBox(), QCursor::pos());
    m_bEntered = false;
    PostWindowMessage(&m_owner, WM_VOPA_DROPWINDOW, 9, 0);
    return true;
}

bool CDropTarget::HandOver(const QMimeData &mime, int box, const QPoint &menuAt)
{
    // A drop the station cannot take is told, never lost in silence.
    const WindowId station = NamedBlock::readWindowId(VopaNames::kDadidedMap);
    if (!station) {
        CMainWnd::ShowDadidedMessage(false, LoadString(61341));
        return false;
    }
    PostMessage(station, WM_VOPA_DROPWINDOW, 4, box);
    const QStringList dropped = LocalFiles(mime);
    if (!dropped.isEmpty()) {
        QStringList files;
        for (const QString &file : dropped) {
            if (takesFile(file))
                files.append(file);
            else
                CMainWnd::ShowDadidedMessage(false, LoadString(61318));
        }
        if (files.isEmpty() || !DropBlocks::WriteFiles(files))
            return false;
        PostMessage(station, WM_VOPA_DROPDATA, 1, 1);
        return true;
    }
    // What the drag offered may still come to nothing (no text, an empty
    // page, data that never came): told, not lost in silence.
    const QString text = mime.hasText() ? mime.text() : QString();
    const QByteArray html = HtmlClipboardFormat::FromMime(mime);
    if (text.isEmpty() && html.isEmpty()) {
        CMainWnd::ShowDadidedMessage(false, LoadString(61311));
        return false;
    }
    int choice = 1;
    if (!text.isEmpty() && !html.isEmpty() && __GetProfileInt(kSetting, QStringLiteral("SelectAvailData"), 0) != 0) {
        choice = askFormat(menuAt);
        if (choice != 1 && choice != 2)
            return false;
    }
    __WriteProfileInt(kSetting, QStringLiteral("HTMLSave"), choice == 1 ? 1 : 0);
    const QString source = html.isEmpty() ? QString() : HtmlClipboardFormat::SourceUrl(mime);
    if (!DropBlocks::WriteText(text, source, html))
        return false;
    // The text block as 1, the HTML block as 2: lParam 1 alone names files.
    PostMessage(station, WM_VOPA_DROPDATA, text.isEmpty() ? 0 : 1, html.isEmpty() ? 0 : 2);
    return true;
}
