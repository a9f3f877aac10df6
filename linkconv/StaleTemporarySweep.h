#pragma once

#include <QSet>
#include <QString>

// A converter killed while it wrote leaves its temporary files behind: a
// page's beside the page, its images' in the page's folder of files. A run
// removes them, by the atomic writer's age rule, from the folders of each
// page it takes up, whichever mode wrote them; each folder once a run.
class StaleTemporarySweep
{
public:
    // The page's folder, its folder of files and the folders below that.
    void SweepPage(const QString &page);

private:
    void SweepFolder(const QString &folder);

    QSet<QString> m_swept;
};
