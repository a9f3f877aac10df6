#include "panes/CAddOnBox.h"

#include "common/StringTable.h"
#include "panes/AddOnHost.h"
#include "panes/OutsideText.h"
#include "platform/VopaSet.h"
#include "platform/gui/Prompt.h"
#include "platform/net/NetPolicy.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

namespace {

const QString kSection = QStringLiteral("ADDON");
const QString kIconBig = QStringLiteral("IconBig");
constexpr int kNoPaperSelected = 62601;
constexpr int kMenuIconSize = 62602;
constexpr int kMenuHide = 62603;
constexpr int kNoAddOns = 62622;
// A section that claims more is broken; reading it all would hang the frame.
constexpr int kMaxEntries = 1000;
constexpr qint64 kMaxPaperRead = 16 * 1024 * 1024;
constexpr int kMargin = 12;

int profileInt(const QString &key, int defaultValue)
{
    return VopaSet::instance().getInt(kSection, key, defaultValue);
}

QString profileString(const QString &key)
{
    return VopaSet::instance().getString(kSection, key);
}

// The address of a "URL:" line: an anchor's first quoted value, or the
// rest of the line; only an http or https address, without control
// characters, is passed on.
QString addressOf(QString line)
{
    line.remove(line.indexOf(QStringLiteral("URL:")), 4);
    const qsizetype anchor = line.indexOf(QStringLiteral("<A "));
    if (anchor >= 0) {
        const qsizetype open = line.indexOf(u'"', anchor);
        const qsizetype close = open < 0 ? -1 : line.indexOf(u'"', open + 1);
        line = close < 0 ? QString() : line.mid(open + 1, close - open - 1);
    }
    line.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    line = line.trimmed();
    return NetPolicy::IsWebUrl(QUrl(line, QUrl::StrictMode)) ? line : QString();
}

} // namespace

CAddOnBox::CAddOnBox(AddOnHost *host, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
{
    setMouseTracking(true);
    LoadAddOns();
}

CAddOnBox::~CAddOnBox()
{
    VopaSet::instance().writeInt(kSection, kIconBig, m_bIconBig);
}

void CAddOnBox::LoadAddOns()
{
    m_entries.clear();
    const int count = qBound(0, profileInt(QStringLiteral("count"), 0), kMaxEntries);
    QFileIconProvider icons;
    m_nShown = 0;
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(i);
        ADDONDATA entry;
        entry.bShow = profileInt(n, 0);
        entry.strTitle = profileString(n + u'T');
        entry.strProgram = profileString(n + u'P');
        entry.strConfig = profileString(n + u'C');
        entry.nArgKind = profileInt(n + u'S', 0);
        if (IsUsableProgram(entry.strProgram)) {
            const QIcon icon = icons.icon(QFileInfo(entry.strProgram));
            entry.hIconLarge = icon;
            entry.hIconSmall = icon;
        } else {
            // Hidden for now; the setting stays, so it shows when it is back.
            entry.bShow = 0;
        }
        entry.nSlot = entry.bShow ? m_nShown++ : -1;
        m_entries.push_back(entry);
    }
    const int iconBig = profileInt(kIconBig, 1) ? 1 : 0;
    if (iconBig != m_bIconBig) {
        m_bIconBig = iconBig;
        m_host->RecalcLayout();
    }
    update();
}

int CAddOnBox::HitTest(const QPoint &point) const
{
    const int x = point.x();
    if (m_bRightArrow && x >= width() - 10)
        return kRightArrow;
    if (m_bLeftArrow && 10 >= x)
        return kLeftArrow;
    // Truncated toward zero: the margin left of the first icon hits it.
    const int slot = (x - kMargin) / Pitch() + m_nFirstSlot;
    return slot < 0 ? kNoSlot : slot;
}

void CAddOnBox::Launch(int entry)
{
    if (entry < 0 || entry >= int(m_entries.size()))
        return;
    const ADDONDATA &data = m_entries[entry];
    const bool pelmora = IsPelmora(data.strProgram);
    if (pelmora && m_host->IsNewPaper()) {
        m_host->ShowMessage(LoadString(kNoPaperSelected));
        return;
    }
    QStringList args = GetArgument(data.nArgKind);
    if (pelmora && args.isEmpty()) {
        const QString name = m_host->CurrentPaperFileName();
        const qsizetype dot = name.lastIndexOf(u'.');
        args = {QStringLiteral(","), dot < 0 ? QString() : name.left(dot)};
    }
    m_host->StartProgram(data.strProgram, args);
}

QStringList CAddOnBox::GetArgument(int kind)
{
    QString argument;
    switch (kind) {
    case PaperPath:
        if (!m_host->IsNewPaper())
            argument = m_host->CurrentPaperPath();
        break;
    case SourceUrl:
        if (!m_host->IsNewPaper())
            argument = GetPaperSourceUrl(m_host->CurrentPaperPath()).value_or(QString());
        break;
    case BoxFolder:
        argument = m_host->CurrentBoxFolder();
        break;
    default:
        break;
    }
    return argument.isEmpty() ? QStringList() : QStringList{argument};
}

std::optional<QString> CAddOnBox::GetPaperSourceUrl(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = DecodeOutsideText(file.read(kMaxPaperRead));
    enum { Title, Date, Url } expect = Title;
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
        switch (expect) {
        case Title:
            if (line.contains(QStringLiteral("TITLE:")))
                expect = Date;
            break;
        case Date:
            expect = line.contains(QStringLiteral("DATE:")) ? Url : Title;
            break;
        case Url:
            if (line.contains(QStringLiteral("URL:")))
                return addressOf(line);
            expect = Title;
            break;
        }
    }
    return std::nullopt;
}

bool CAddOnBox::IsUsableProgram(const QString &program)
{
    const QFileInfo info(program);
    return info.isAbsolute() && info.isFile() && info.isExecutable();
}

bool CAddOnBox::IsPelmora(const QString &program)
{
    const QString name = QFileInfo(program).fileName().toLower();
    return name == u"pelmora" || name.contains(QStringLiteral("pelmora.exe"));
}

// ---- painting --------------------------------------------------------------------

void CAddOnBox::ScrollBack()
{
    int end = (int(m_entries.size()) - m_nFirstSlot) * Pitch() + kMargin;
    while (width() - 1 >= end + Pitch() && m_nFirstSlot > 0) {
        --m_nFirstSlot;
        end += Pitch();
    }
}

void CAddOnBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int r = width();
    const int b = height();
    painter.fillRect(rect(), palette().button());
    painter.setPen(palette().dark().color());
    painter.drawPolyline(QPolygon({QPoint(r - 1, b - 1), QPoint(1, b - 1), QPoint(1, 0)}));

    // An empty strip says how it is filled.
    if (m_nShown == 0) {
        painter.setPen(palette().buttonText().color());
        painter.drawText(rect().adjusted(kMargin, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, EmptyText());
    }

    ScrollBack();
    const int size = m_bIconBig ? 32 : 16;
    for (int i = 0; i < int(m_entries.size()); ++i) {
        const ADDONDATA &entry = m_entries[i];
        if (entry.nSlot < m_nFirstSlot)
            continue;
        const int x = (entry.nSlot - m_nFirstSlot) * Pitch() + kMargin + (i == m_nPressed ? 1 : 0);
        if (x > r)
            break;
        const QIcon &icon = m_bIconBig ? entry.hIconLarge : entry.hIconSmall;
        icon.paint(&painter, QRect(x, 2 + (i == m_nPressed ? 1 : 0), size, size));
    }
    m_bLeftArrow = m_nFirstSlot > 0;
    if (m_bLeftArrow)
        DrawArrow(painter, true);
    m_bRightArrow = (m_nShown - m_nFirstSlot) * Pitch() + kMargin > r - 1;
    if (m_bRightArrow)
        DrawArrow(painter, false);
    if (m_bHover)
        DrawCloseBox(painter);
}

QString CAddOnBox::EmptyText()
{
    return LoadString(kNoAddOns);
}

void CAddOnBox::DrawArrow(QPainter &painter, bool left) const
{
    const int r = width();
    const int b = height();
    const QRect box = left ? QRect(QPoint(1, 0), QPoint(10, b - 1)) : QRect(QPoint(r - 10, 0), QPoint(r - 1, b - 1));
    painter.fillRect(box, Qt::white);
    painter.setPen(palette().dark().color());
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    const int y0 = m_bIconBig ? 14 : 7;
    const int y1 = m_bIconBig ? 21 : 14;
    for (int k = 0; k < 4; ++k) {
        const int x = left ? 8 - k : r - 7 + k;
        painter.drawLine(x, y0 + k, x, y1 - k);
    }
}

void CAddOnBox::DrawCloseBox(QPainter &painter) const
{
    const QRect box = m_rcClose;
    painter.fillRect(box, palette().button());
    painter.setPen(Qt::black);
    painter.drawRect(box);
    painter.drawLine(box.left() + 3, box.top() + 3, box.right() - 2, box.bottom() - 2);
    painter.drawLine(box.left() + 3, box.bottom() - 3, box.right() - 2, box.top() + 2);
}

// ---- mouse -----------------------------------------------------------------------

void CAddOnBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_rcClose = QRect(width() - 15, 1, 14, 14);
}

void CAddOnBox::mouseMoveEvent(QMouseEvent *event)
{
    const int x = event->position().toPoint().x();
    const int slot = (x - kMargin) / Pitch();
    for (const ADDONDATA &entry : m_entries) {
        if (entry.nSlot >= 0 && entry.nSlot - m_nFirstSlot == slot)
            m_host->ShowHint(entry.strTitle);
    }
    if (!m_bHover) {
        m_bHover = true;
        update(m_rcClose.adjusted(0, 0, 1, 1));
    }
    const int hit = HitTest(event->position().toPoint());
    setCursor(hit >= 0 && hit < int(m_entries.size()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CAddOnBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    if (m_rcClose.contains(point)) {
        m_host->RunCommand(ID_ADDON_HIDE);
        return;
    }
    const int hit = HitTest(point);
    if (hit == kRightArrow || hit == kLeftArrow) {
        m_nFirstSlot += hit == kRightArrow ? 1 : -1;
        update();
        return;
    }
    for (int i = 0; hit >= 0 && i < int(m_entries.size()); ++i) {
        if (m_entries[i].nSlot == hit) {
            m_nPressed = i;
            repaint();
            Launch(i);
            return;
        }
    }
}

void CAddOnBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (HitTest(event->position().toPoint()) >= 0) {
        m_nPressed = -1;
        update();
    }
}

void CAddOnBox::leaveEvent(QEvent *)
{
    m_bHover = false;
    m_nPressed = -1;
    update();
}

void CAddOnBox::contextMenuEvent(QContextMenuEvent *)
{
    QMenu menu(this);
    const QAction *iconSize = menu.addAction(LoadString(kMenuIconSize));
    const QAction *hide = menu.addAction(LoadString(kMenuHide));
    const QAction *chosen = Prompt::RunMenu(menu, QCursor::pos());
    if (chosen == iconSize)
        m_host->RunCommand(ID_ADDON_ICONSIZE);
    else if (chosen == hide)
        m_host->RunCommand(ID_ADDON_HIDE);
}
