/*
 * Answers every row, text and heading by asking the file set at the moment of the request, so
 * Reload only signals a reset. Rows match papers one to one up to the group row: with 400 papers
 * in a sort that groups, rows 0 to 364 are papers 0 to 364, row 365 is the group row, and once it
 * is open rows 366 to 400 are papers 365 to 399. Opening or closing the group inserts or removes
 * those rows without a reset.
 */
#include "panes/CBinderModel.h"

#include "common/FileTime.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"

namespace {

// String ids of the column headings in Column order, read through LoadString.
constexpr int kHeadingTexts[CBinderModel::ColumnCount] = {62201, 62202, 62203, 62204, 62205};
constexpr int kKindLimit = 19;

QString formatDay(const FILETIME &local, const QString &picture)
{
    return FileTime::localToDateTime(local).date().toString(picture);
}

} // namespace

CBinderModel::CBinderModel(CFileSet *fileSet, CFolderSet *folderSet, QObject *parent)
    : QAbstractTableModel(parent)
    , m_fileSet(fileSet)
    , m_folderSet(folderSet)
{
}

bool CBinderModel::HasGroupRow() const
{
    // A group row needs more than 365 papers and any sort mode but 2, the mode HeadingText marks
    // on the Heading column.
    return m_fileSet->GetPaperCount() > kGroupRowsBefore && m_fileSet->GetSortMode() != 2;
}

int CBinderModel::PaperIndexOfRow(int row) const
{
    // Rows past RowCount, such as those hidden under a closed group, give -1.
    if (row < 0 || row >= RowCount())
        return -1;
    if (!HasGroupRow() || row < kGroupRowsBefore)
        return row;
    return row == kGroupRowsBefore ? kGroupRow : row - 1;
}

int CBinderModel::RowOfPaper(int index) const
{
    if (index < 0)
        return -1;
    return HasGroupRow() && index >= kGroupRowsBefore ? index + 1 : index;
}

int CBinderModel::RowCount() const
{
    const int count = m_fileSet->GetPaperCount();
    if (!HasGroupRow())
        return count;
    // A closed group shows the first 365 papers and the group row: 366 rows.
    return m_groupOpen ? count + 1 : kGroupRowsBefore + 1;
}

void CBinderModel::SetGroupOpen(bool open)
{
    if (open == m_groupOpen)
        return;
    // Without a group row only the flag is kept, for when one appears.
    if (!HasGroupRow()) {
        m_groupOpen = open;
        return;
    }
    const int count = m_fileSet->GetPaperCount();
    if (open) {
        // Rows 366 to count hold papers 365 to count - 1: with 400 papers, 35 rows.
        beginInsertRows(QModelIndex(), kGroupRowsBefore + 1, count);
        m_groupOpen = true;
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), kGroupRowsBefore + 1, count);
        m_groupOpen = false;
        endRemoveRows();
    }
    // The group row itself stays; it is marked changed so it is drawn again for its new state.
    const QModelIndex group = index(kGroupRowsBefore, Heading);
    emit dataChanged(group, group);
}

void CBinderModel::Reload()
{
    beginResetModel();
    endResetModel();
    // Headings carry the sort mark, so they are sent again after a reload.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

QString CBinderModel::FormatDate(const FILETIME &creation, const FILETIME &lastWrite)
{
    const QString picture = QStringLiteral("yy/MM/dd");
    QString text = formatDay(creation, picture);
    const QString written = formatDay(lastWrite, picture);
    // A last-write day is added only when it differs, without its two-digit year and slash, so the
    // parentheses hold month and day only.
    if (written != text)
        text += QStringLiteral(" （") + written.mid(3) + QStringLiteral("）");
    return text;
}

QString CBinderModel::FormatSize(DWORD size)
{
    // One significant digit below 1 KB: 500 bytes read 0.5 KB.
    if (size >= 1024)
        return QString::asprintf("%d KB", int(size / 1024));
    // From 1024 bytes up, whole kilobytes rounded down: 2500 bytes read 2 KB. Below that, 100
    // bytes read 0.1 KB and 0 bytes read 0 KB.
    return QString::asprintf("%.1g KB", double(size) / 1024.0);
}

QString CBinderModel::HeadingText(int column, int sortMode)
{
    const QString text = LoadString(kHeadingTexts[column]);
    const bool sorted = (column == Date && sortMode == 1) || (column == Heading && sortMode == 2);
    return sorted ? text + QStringLiteral(" *") : text;
}

QString CBinderModel::DisplayText(int row, int column) const
{
    const int paper = PaperIndexOfRow(row);
    if (paper == kGroupRow) {
        if (column != Heading)
            return {};
        // The group row counts the papers under it: 400 papers give 35.
        return LoadString(IDS_OLDER_PAPERS).replace(QLatin1String("%d"),
                                              QString::number(m_fileSet->GetPaperCount() - kGroupRowsBefore));
    }
    const FILEDATA *record = m_fileSet->GetFileData(paper);
    if (!record)
        return {};
    switch (column) {
    case Heading:
        // Text papers show their stored title; any other file shows its name part.
        if (record->ext.compare(QLatin1String(".txt"), Qt::CaseInsensitive) == 0)
            return record->title;
        return CFileSet::GetFileNamePart(record->path);
    case Date:
        return FormatDate(record->creation, record->lastWrite);
    case Size:
        return record->isFolder ? QString() : FormatSize(record->size);
    case Kind:
        // The extension without its dot, in capitals and cut to kKindLimit characters: ".html"
        // reads "HTML".
        return record->ext.mid(1).toUpper().left(kKindLimit);
    case Importance:
        return m_fileSet->GetLabelName(m_fileSet->GetPaperLabel(paper), FALSE);
    default:
        return {};
    }
}

int CBinderModel::Indent(int row) const
{
    // The group row itself is not indented, only the rows after it.
    int indent = HasGroupRow() && row > kGroupRowsBefore ? 1 : 0;
    if (const CTopic *box = m_folderSet ? m_folderSet->GetTopic(-100) : nullptr; box && box->IsSubBoxOpen())
        ++indent;
    return indent;
}

int CBinderModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : RowCount();
}

int CBinderModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

Qt::ItemFlags CBinderModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // The group row maps to kGroupRow and rows out of range to -1, so neither can be dragged.
    if (index.isValid() && PaperIndexOfRow(index.row()) >= 0)
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

QVariant CBinderModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return DisplayText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter | (index.column() == Size ? Qt::AlignRight : Qt::AlignLeft));
    return {};
}

QVariant CBinderModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return HeadingText(section, m_fileSet->GetSortMode());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter | (section == Size ? Qt::AlignRight : Qt::AlignLeft));
    return {};
}
