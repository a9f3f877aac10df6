#include "linkconv/RelativeBatch.h"

#include "platform/AtomicFile.h"

void RelativeBatch::Add(int index, const QString &path, PageLibrary::PlacedPage placed)
{
    if (placed.result == PageLibrary::kConverted) {
        ++m_waiting;
        m_folders += placed.folders;
    }
    m_pages.push_back({index, path, std::move(placed)});
}

bool RelativeBatch::IsDue() const
{
    return m_waiting >= kPages || (!m_pages.empty() && m_pages.back().placed.result == PageLibrary::kNoImageFolder);
}

std::vector<std::pair<int, int>> RelativeBatch::Commit()
{
    if (m_waiting > 0)
        PageLibrary::MakeLasting(m_folders);
    std::vector<std::pair<int, int>> results;
    results.reserve(m_pages.size());
    for (const Page &page : m_pages) {
        int result = page.placed.result;
        if (result == PageLibrary::kConverted && !AtomicFile::write(page.path, page.placed.bytes))
            result = PageLibrary::kFailed;
        results.emplace_back(page.index, result);
    }
    m_pages.clear();
    m_folders.clear();
    m_waiting = 0;
    return results;
}
