#pragma once

#include <QString>

#include <ostream>

// Readable QStrings in the failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

#include "dadided/CaptureHost.h"
#include "dadided/PageImages.h"

#include <QList>
#include <QStringList>

// The station around the capture work, as a test sees it.
class FakeCaptureHost : public CaptureHost
{
public:
    struct Notice
    {
        bool success;
        QString text;
        QString detail;
        QString path;
    };

    void ShowNotice(bool success, const QString &text, const QString &detail, const QString &path) override
    {
        notices.append({success, text, detail, path});
    }
    void ShowMessage(int stringId) override { messages.append(stringId); }
    QString SourceTitle() override { return sourceTitle; }
    QDateTime Now() override { return now; }
    void PostRecentChanged() override { ++recentChanged; }
    void StartPageImages(const PageImagesJob &job) override { imageJobs.append(job); }

    QList<Notice> notices;
    QList<int> messages;
    QString sourceTitle;
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(13, 45, 1));
    int recentChanged = 0;
    QList<PageImagesJob> imageJobs;
};
