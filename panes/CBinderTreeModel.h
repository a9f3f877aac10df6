#pragma once

#include <QAbstractItemModel>
#include <QDateTime>
#include <QFont>
#include <QIcon>
#include <QString>

#include <map>
#include <vector>

class CBinderTreeFrame;
class DateIndex;
struct DateEntry;

// The rows of the date tree: one row per day of the date index within the
// term, newest first, labelled with the date and its number of entries and
// marked by how many weeks ago it lies; below it one row per paper entry,
// the latest first. The model keeps only which entries it shows; every text,
// icon and label colour is read from the index and the papers as a row is
// drawn.
class CBinderTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Role { DayKeyRole = Qt::UserRole + 1, PositionRole };

    CBinderTreeModel(CBinderTreeFrame *frame, QObject *parent = nullptr);

    // Rebuilds every row for the last days days (0: Option/HistoryDate),
    // never older than HistoryDate days, as of now.
    void Rebuild(int days, const QDateTime &now);
    // The newest day of the whole index, when it is shown (it opens
    // expanded).
    QModelIndex ExpandedDay() const;
    // The entry a paper row shows; null for day rows.
    const DateEntry *EntryAt(const QModelIndex &index) const;

    // The day label of key in format (Setting "Date"; empty: the default
    // "%Y年%!m月%!d日（%w）"), cut before any time part.
    static QString DayLabel(const QString &key, QString format);
    // 0 this week (from Monday), 1 to 5 that many weeks ago, 6 older.
    static int GetWeekIndex(const QString &key, const QDateTime &now);
    // Whether an entry of this extension (with its dot) is a paper the tree
    // shows a row for.
    static bool IsShownKind(const QString &ext);
    static QIcon WeekIcon(int week);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    struct Day
    {
        QString key;
        QString text;
        int week = 0;
        std::vector<int> positions; // entries with a row, latest first
    };
    QVariant PaperData(const Day &day, int row, int role) const;
    QIcon FileIcon(const QString &ext) const;

    CBinderTreeFrame *m_frame;
    std::vector<Day> m_days; // newest first
    int m_expanded = -1;
    mutable std::map<QString, QIcon> m_icons; // by extension, for the whole run
};
