#include "linkconv/RelativeBatch.h"

#include "platform/KeyedLabel.h"

void RelativeBatch::Add(int index, AtomicFile::Held page, PageLibrary::PlacedPage placed)
{
    if (placed.result == PageLibrary::kConverted) {
        ++m_waiting;
        m_folders += placed.folders;
    }
    m_pages.push_back({index, std::move(page), std::move(placed)});
}

std::vector<std::pair<int, int>> RelativeBatch::Commit()
{
    if (m_waiting > 0)
        PageLibrary::MakeLasting(m_folders);
    std::vector<std::pair<int, int>> results;
    results.reserve(m_pages.size());
    for (const Page &page : m_pages) {
        int result = page.placed.result;
        if (result == PageLibrary::kConverted && !KeyedLabel::RewritePaper(page.page, page.placed.bytes))
            result = PageLibrary::kFailed;
        results.emplace_back(page.index, result);
        if (result == PageLibrary::kNoImageFolder)
            break;
    }
    m_pages.clear();
    m_folders.clear();
    m_waiting = 0;
    return results;
}
