#pragma once

#include "linkconv/PageLibrary.h"
#include "platform/AtomicFile.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// The pages of a relative-mode run, a batch at a time: the images of every
// page of the batch are placed first, made lasting together, and only then
// are the pages replaced, each atomically. A page is never written before
// the images it names are on disk, and the flush of the file system is
// paid once per batch rather than once per page.
class RelativeBatch
{
public:
    static constexpr size_t kPages = 64;

    // A page whose images were placed (or that needs no write); its result
    // comes with the batch's. page: the file read, which alone is written.
    void Add(int index, AtomicFile::Held page, PageLibrary::PlacedPage placed);
    // Makes the placed images last and writes the waiting pages: the
    // results (index, code) of the pages added since the last commit, in
    // the order they were added, up to one that ends the run (a missing
    // image folder); the pages after it are not written.
    std::vector<std::pair<int, int>> Commit();

private:
    struct Page
    {
        int index = 0;
        AtomicFile::Held page;
        PageLibrary::PlacedPage placed;
    };

    std::vector<Page> m_pages;
    int m_waiting = 0; // pages to write
    QStringList m_folders;
};
