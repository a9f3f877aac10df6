/*
 * Builds and serves the two-level date tree: day rows at the top, paper rows beneath them. Rebuild
 * walks the frame's date index map, keeps the days inside the term and the history limit, and
 * records for each its label, week number and the positions of entries whose extension is shown;
 * the list is then reversed to newest first. An index's internal id encodes its level: 0 for a day
 * row, day row + 1 for a paper row, so parent(), rowCount() and data() recover the day from it.
 * Paper texts, icons and label styles are read from the index and the frame on every data() call.
 */
#include "panes/CBinderTreeModel.h"

#include "panes/CBinderTreeFrame.h"
#include "platform/VopaSet.h"
#include "platform/gui/ColorRef.h"
#include "store/CFileSet.h"
#include "store/CTopic.h"
#include "store/DateIndex.h"

#include <QApplication>
#include <QMimeDatabase>
#include <QPainter>
#include <QStyle>

#include <array>

namespace {

const QString kDayFormat = QStringLiteral("yyyyMMdd");
const QString kDefaultLabel = QStringLiteral("%Y年%!m月%!d日（%w）");
const QString kWeekdays = QStringLiteral("日月火水木金土");
const char *const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

// The calendar icons by week: this week's has one day marked, 1 to 5 their
// number, the older ones a 6 with an arrow.
QPixmap drawWeekIcon(int week)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, QColor(200, 40, 40));
    QFont font = p.font();
    font.setPixelSize(8);
    font.setBold(true);
    p.setFont(font);
    // This week's icon gets a filled square instead of a number.
    if (week == 0) {
        p.fillRect(9, 9, 3, 3, QColor(200, 40, 40));
    } else {
        p.drawText(QRect(2, 6, 9, 8), Qt::AlignCenter, QString::number(week));
        if (week == 6)
            p.drawPolyline(QPolygon({QPoint(12, 9), QPoint(14, 11), QPoint(12, 13), QPoint(14, 11), QPoint(10, 11)}));
    }
    return pixmap;
}

} // namespace

CBinderTreeModel::CBinderTreeModel(CBinderTreeFrame *frame, QObject *parent)
    : QAbstractItemModel(parent)
    , m_frame(frame)
{
}

QIcon CBinderTreeModel::WeekIcon(int week)
{
    // The cache is static, so it is shared by every model and each icon is drawn at most once, on
    // first request.
    static std::array<QIcon, 7> icons;
    if (week < 0 || week > 6)
        return {};
    if (icons[size_t(week)].isNull())
        icons[size_t(week)] = QIcon(drawWeekIcon(week));
    return icons[size_t(week)];
}

QString CBinderTreeModel::DayLabel(const QString &key, QString format)
{
    if (format.isEmpty())
        format = kDefaultLabel;
    // The cut falls one character before "%H" to drop the separator too: in "%Y/%m/%d %H:%M", "%H"
    // sits at 9, so the format becomes "%Y/%m/%d".
    if (const qsizetype time = format.indexOf(QLatin1String("%H")); time >= 0)
        format.truncate(std::max<qsizetype>(0, time - 1));
    // The key is read as yyyyMMdd: four digits of year, then two of month, then two of day.
    const QString year = key.left(4), month = key.mid(4, 2), day = key.right(2);
    const QDate date(year.toInt(), month.toInt(), day.toInt());
    // "%m" is replaced before "%!m", but "%!m" does not contain "%m", so both survive to their own
    // replacement and both give the two-digit month.
    format.replace(QLatin1String("%Y"), year);
    format.replace(QLatin1String("%y"), year.right(2));
    format.replace(QLatin1String("%m"), month);
    format.replace(QLatin1String("%!m"), month);
    format.replace(QLatin1String("%d"), day);
    format.replace(QLatin1String("%!d"), day);
    // dayOfWeek runs from Monday 1 to Sunday 7, so "% 7" maps Sunday to index 0 of kWeekdays; an
    // invalid date leaves "%w" empty.
    format.replace(QLatin1String("%w"), date.isValid() ? QString(kWeekdays[date.dayOfWeek() % 7]) : QString());
    const int monthNumber = month.toInt();
    // "%B" stays in the text when the month is not 1 to 12.
    if (monthNumber >= 1 && monthNumber <= 12)
        format.replace(QLatin1String("%B"), QLatin1String(kMonths[monthNumber - 1]));
    return format;
}

namespace {

// The Sundays that end the weeks before this one, newest first, as keys.
std::array<QString, 6> weekEnds(const QDateTime &now)
{
    // On a Wednesday (dayOfWeek 3), three days back gives the previous Sunday; on a Sunday, seven
    // days back.
    const QDate lastSunday = now.date().addDays(-now.date().dayOfWeek()); // Monday 1 .. Sunday 7
    std::array<QString, 6> ends;
    for (int weeks = 0; weeks <= 5; ++weeks)
        ends[size_t(weeks)] = lastSunday.addDays(-7 * weeks).toString(kDayFormat);
    return ends;
}

int weekOf(const QString &key, const std::array<QString, 6> &ends)
{
    // Keys compare as strings, which matches date order for yyyyMMdd; a key after ends[0] falls in
    // this week (0), after ends[1] but not ends[0] in week 1, and so on, and a key on or before
    // ends[5] gives 6.
    for (int weeks = 0; weeks <= 5; ++weeks) {
        if (key > ends[size_t(weeks)])
            return weeks;
    }
    return 6;
}

} // namespace

int CBinderTreeModel::GetWeekIndex(const QString &key, const QDateTime &now)
{
    return weekOf(key, weekEnds(now));
}

bool CBinderTreeModel::IsShownKind(const QString &ext)
{
    // An empty extension is never shown.
    return !ext.isEmpty()
        && (CFileSet::IsViewerExt(ext) || CFileSet::IsHtmlExt(ext, TRUE) || CFileSet::IsIchitaroExt(ext)
            || ext.compare(QLatin1String(".txt"), Qt::CaseInsensitive) == 0 || CFileSet::IsOfficeExt(ext));
}

void CBinderTreeModel::Rebuild(int days, const QDateTime &now)
{
    beginResetModel();
    m_days.clear();
    m_expanded = -1;
    // HistoryDate (40 by default) is both the term used for days 0 and a hard limit: a longer term
    // is still cut at this age.
    const int history = __GetProfileInt(QStringLiteral("Option"), QStringLiteral("HistoryDate"), 40);
    if (days == 0)
        days = history;
    QString format;
    __GetProfileString(QStringLiteral("Setting"), QStringLiteral("Date"), format);
    const QString today = now.toString(kDayFormat);
    // Days are taken as whole 86400-second steps back from now, e.g. days 40 gives the date 40
    // days ago as the lower bound.
    const QString from = now.addSecs(-qint64(days) * 86400).toString(kDayFormat);
    const QString oldest = now.addSecs(-qint64(history) * 86400).toString(kDayFormat);
    const auto &map = m_frame->TreeDateIndex().map();
    // The last key in the map's order; that day alone opens expanded, and only when it passes the
    // filters below.
    const QString last = map.empty() ? QString() : map.rbegin()->first;
    const std::array<QString, 6> ends = weekEnds(now);
    // Whether an extension is shown, asked once per extension.
    std::vector<std::pair<QString, bool>> kinds;
    // A per-rebuild cache with a linear search, so IsShownKind runs once per distinct extension.
    const auto shown = [&kinds](QStringView ext) {
        for (const auto &[known, isShown] : kinds) {
            if (known == ext)
                return isShown;
        }
        kinds.emplace_back(ext.toString(), IsShownKind(ext.toString()));
        return kinds.back().second;
    };
    for (const auto &[key, entries] : map) {
        // Keys with a year before 1900 or a zero month or day are skipped.
        if (key.isEmpty() || key.left(4).toInt() < 1900 || key.mid(4, 2).toInt() < 1 || key.right(2).toInt() < 1)
            continue;
        if (key < from || key > today || key < oldest)
            continue;
        Day day;
        day.key = key;
        // The count is every entry of the day, including those whose kind gets no row.
        day.text = QStringLiteral("%1 - %2").arg(DayLabel(key, format)).arg(entries.size());
        day.week = weekOf(key, ends);
        // Walking from the back of the day's entries puts the latest first in positions.
        for (int i = int(entries.size()) - 1; i >= 0; --i) {
            if (shown(entries[size_t(i)].ExtView()))
                day.positions.push_back(i);
        }
        // The position is taken before the push and is flipped after the reverse below.
        if (key == last)
            m_expanded = int(m_days.size());
        m_days.push_back(std::move(day));
    }
    // Newest first.
    std::reverse(m_days.begin(), m_days.end());
    // After reversal, position p becomes size - 1 - p: with 5 days, position 4 becomes 0.
    if (m_expanded >= 0)
        m_expanded = int(m_days.size()) - 1 - m_expanded;
    endResetModel();
}

QModelIndex CBinderTreeModel::ExpandedDay() const
{
    return m_expanded >= 0 ? index(m_expanded, 0) : QModelIndex();
}

const DateEntry *CBinderTreeModel::EntryAt(const QModelIndex &index) const
{
    // Day rows carry id 0 and have no entry.
    if (!index.isValid() || index.internalId() == 0)
        return nullptr;
    // The id minus 1 is the row of the parent day.
    const Day &day = m_days[size_t(index.internalId() - 1)];
    return m_frame->TreeDateIndex().Entry(day.key, day.positions[size_t(index.row())]);
}

QModelIndex CBinderTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < int(m_days.size()) ? createIndex(row, 0, quintptr(0)) : QModelIndex();
    // Paper rows have no children, and rows past the day's shown entries are invalid.
    if (parent.internalId() != 0 || row >= int(m_days[size_t(parent.row())].positions.size()))
        return {};
    // The parent row + 1 is stored so that id 0 stays reserved for day rows.
    return createIndex(row, 0, quintptr(parent.row() + 1));
}

QModelIndex CBinderTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int CBinderTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_days.size());
    // Paper rows report 0 so the view shows them as leaves.
    return parent.internalId() == 0 ? int(m_days[size_t(parent.row())].positions.size()) : 0;
}

int CBinderTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant CBinderTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Paper rows are answered by PaperData from their parent day.
    if (index.internalId() != 0)
        return PaperData(m_days[size_t(index.internalId() - 1)], index.row(), role);
    const Day &day = m_days[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return day.text;
    case Qt::DecorationRole:
        return WeekIcon(day.week);
    case Qt::FontRole: {
        QFont font = QApplication::font();
        font.setBold(true);
        return font;
    }
    // The key as a number, e.g. yyyyMMdd as an int.
    case DayKeyRole:
        return day.key.toInt();
    default:
        return {};
    }
}

QVariant CBinderTreeModel::PaperData(const Day &day, int row, int role) const
{
    const int position = day.positions[size_t(row)];
    const DateIndex &dateIndex = m_frame->TreeDateIndex();
    const DateEntry *entry = dateIndex.Entry(day.key, position);
    // An entry that is gone from the index gives empty data for every role.
    if (!entry)
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const CTopic *box = dateIndex.BoxOf(*entry);
        // A box that cannot be found leaves the parentheses empty.
        return QStringLiteral("%1 (%2)").arg(entry->Title(), box ? box->GetName() : QString());
    }
    case Qt::ToolTipRole:
        return dateIndex.EntryText(*entry);
    case Qt::DecorationRole:
        // Lowercased so the icon cache holds one icon per extension regardless of case.
        return FileIcon(entry->Ext().toLower());
    case Qt::ForegroundRole:
    // Both roles look up the paper's label, so colour and font always agree.
    case Qt::FontRole: {
        const int label = m_frame->TreePaperLabel(dateIndex.PathOf(*entry));
        QFont font = QApplication::font();
        // Without a label the font is plain and the colour is left to the view.
        if (label <= 0)
            return role == Qt::FontRole ? QVariant(font) : QVariant();
        const LABELDATA data = m_frame->TreeLabelData(label);
        if (role == Qt::ForegroundRole)
            return ColorRefToQColor(data.Color);
        font.setBold(data.Bold != 0);
        // The label's flag field sets italics.
        font.setItalic(data.flag != 0);
        return font;
    }
    case DayKeyRole:
        return day.key.toInt();
    case PositionRole:
        return position;
    default:
        return {};
    }
}

QIcon CBinderTreeModel::FileIcon(const QString &ext) const
{
    // The cache is mutable so this const call can fill it.
    const auto it = m_icons.find(ext);
    if (it != m_icons.end())
        return it->second;
    // A made-up file name matched by extension only gives the MIME type without touching the disk.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("paper") + ext, QMimeDatabase::MatchExtension);
    const QIcon fallback = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    // Falls back from the type's theme icon to its generic theme icon, then to the style's plain
    // file icon.
    QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), fallback));
    m_icons.emplace(ext, icon);
    return icon;
}
