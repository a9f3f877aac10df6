#include "store/BatchSearch.h"

#include "common/FileTime.h"
#include "platform/VopaSet.h"

#include <utility>

FindDateRange FindDateRange::FromSettings()
{
    const auto day = [](const QString &key) {
        QString text;
        __GetProfileString(QStringLiteral("Setting"), key, text);
        return ParseDay(text);
    };
    return {day(QStringLiteral("FindTimeStart")), day(QStringLiteral("FindTimeEnd"))};
}

QDate FindDateRange::ParseDay(const QString &text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("yyyy/M/d"));
}

QDate FindDateRange::DayOf(const FILEDATA &entry)
{
    return FileTime::localToDateTime(entry.lastWrite).date();
}

BatchSearch::BatchSearch(BatchSearchRequest request)
    : m_request(std::move(request))
    , m_search(m_request.pattern, m_request.options, m_request.defaultCharset)
{
    m_folders.SetSortMode(m_request.sortMode);
    m_folders.SetLabelFilter(m_request.labelFilter);
    m_folders.WriteOrderFiles(false);
}

bool BatchSearch::Run(const std::atomic<bool> &stop, const std::function<void(QList<FINDDATA>)> &rows,
                      const std::function<void(int)> &progress)
{
    m_stop = &stop;
    m_rows = rows;
    m_progress = progress;
    m_entries = 0;
    m_hits = 0;
    return SearchEntries(m_request.entries, QString(), 0);
}

bool BatchSearch::SearchEntries(const QList<FILEDATA> &entries, const QString &subBox, int level)
{
    for (const FILEDATA &entry : entries) {
        if (m_stop->load(std::memory_order_relaxed))
            return false;
        if (m_progress)
            m_progress(++m_entries);
        if (entry.placeholder)
            continue;
        if (entry.isFolder) {
            // Sub-boxes are entered whatever their own dates: the date range
            // narrows papers only.
            if (level >= m_request.depth)
                continue;
            QList<FILEDATA> inner;
            m_folders.ScanFolder(inner, entry.path);
            const QString path = subBox.isEmpty() ? entry.title : subBox + QLatin1Char('/') + entry.title;
            if (!SearchEntries(inner, path, level + 1))
                return false;
            continue;
        }
        if (m_request.dateFilter && !m_request.dates.Contains(FindDateRange::DayOf(entry)))
            continue;
        int hits = 0;
        QList<FINDDATA> found = m_search.SearchPaper(entry, subBox, m_request.sourceMode, hits, m_stop);
        m_hits += hits;
        if (!found.isEmpty())
            m_rows(std::move(found));
    }
    return !m_stop->load(std::memory_order_relaxed);
}
