#include "vopatag/CTagNote.h"

#include "common/Names.h"
#include "platform/ProgramFolder.h"
#include "platform/VopaSet.h"
#include "platform/gui/FontSubstitution.h"
#include "platform/gui/ScreenFit.h"

#include <QMouseEvent>
#include <QPainter>

CTagNote::CTagNote(const CTagSet::TAGDATA &tag)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kSize);
    setFont(MakeFont(QStringLiteral("MS UI Gothic"), 9));
    SetTag(tag);
}

void CTagNote::SetTag(const CTagSet::TAGDATA &tag)
{
    m_tag = tag;
    setToolTip(PaperPath());
    // A place kept on a day with another monitor or screen comes whole
    // onto this day's; the record keeps it for the day that monitor is back.
    ScreenFit::Place(this, QPoint(tag.x, tag.y), size());
    update();
}

QString CTagNote::Title() const
{
    const qsizetype dot = m_tag.Name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? m_tag.Name.left(dot) : m_tag.Name;
}

QString CTagNote::PaperPath() const
{
    return m_tag.Dir.endsWith(QLatin1Char('/')) ? m_tag.Dir + m_tag.Name : m_tag.Dir + QLatin1Char('/') + m_tag.Name;
}

void CTagNote::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 250, 180));
    painter.setPen(QColor(160, 140, 60));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(Qt::black);
    const QRect text = rect().adjusted(6, 2, -6, -2);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(Title(), Qt::ElideRight, text.width()));
}

void CTagNote::mousePressEvent(QMouseEvent *event)
{
    m_dragOffset = event->globalPosition().toPoint() - pos();
    m_moved = false;
}

void CTagNote::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    move(event->globalPosition().toPoint() - m_dragOffset);
    m_moved = true;
}

void CTagNote::mouseReleaseEvent(QMouseEvent *)
{
    if (!m_moved)
        return;
    m_tag.x = x();
    m_tag.y = y();
    const QString section = CTagSet::TagSection(m_tag.Date);
    VopaSet::Batch batch;
    __WriteProfileInt(section, QStringLiteral("x"), m_tag.x);
    __WriteProfileInt(section, QStringLiteral("y"), m_tag.y);
}

void CTagNote::mouseDoubleClickEvent(QMouseEvent *)
{
    // The path is an argument of its own: the main program opens it, or
    // hands it to its running window.
    StartProgram(VopaNames::kVopaProgram, {PaperPath()});
}
