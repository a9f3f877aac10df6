#include "linkconv/StaleTemporarySweep.h"

#include "linkconv/PageLibrary.h"
#include "platform/AtomicFile.h"

#include <QDirIterator>
#include <QFileInfo>

void StaleTemporarySweep::SweepPage(const QString &page)
{
    SweepFolder(QFileInfo(page).absolutePath());
    const QString files = PageLibrary::FilesFolder(page);
    if (!QFileInfo(files).isDir())
        return;
    SweepFolder(files);
    // Links never lead the walk out of the folder.
    QDirIterator below(files, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                       QDirIterator::Subdirectories);
    while (below.hasNext())
        SweepFolder(below.next());
}

void StaleTemporarySweep::SweepFolder(const QString &folder)
{
    if (m_swept.contains(folder))
        return;
    m_swept.insert(folder);
    AtomicFile::removeStaleTemporaries(folder);
}
