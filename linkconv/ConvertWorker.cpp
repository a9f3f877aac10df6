#include "linkconv/ConvertWorker.h"

#include "linkconv/PageLibrary.h"
#include "linkconv/RelativeBatch.h"
#include "linkconv/StaleTemporarySweep.h"
#include "platform/AtomicFile.h"
#include "platform/KeyedLabel.h"
#include "store/codec/PaperCharset.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <exception>
#include <thread>

namespace {

const QByteArray kMarkStart = QByteArrayLiteral("<!-- saved from url=");

QByteArrayView upToFirstZero(const QByteArray &bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    return zero < 0 ? QByteArrayView(bytes) : QByteArrayView(bytes).first(zero);
}

// Writes a converted page in place of the one read, keeping what the atomic
// writer keeps and its label: into that very file, never another that took
// its name since (nor what a link there points to); a write-protected page
// is not replaced.
bool replacePage(const AtomicFile::Held &page, const QByteArray &bytes)
{
    if (PageLibrary::IsWriteProtected(page.path))
        return false;
    return KeyedLabel::RewritePaper(page, bytes);
}

// A page read to be converted (a page that is a link, where the link
// leads), and the code it is read in, as the main program reads a paper
// (its declaration, else detection, else the default code); false for a
// page without text. The code is decided on the bytes up to the first zero
// byte, as the page is scanned, but for UTF-16 with its byte-order mark.
bool readPage(const QString &path, AtomicFile::Held &page, QString &charset)
{
    page = AtomicFile::readToRewrite(path);
    const QByteArray text = PaperCharset::ReadablePart(page.bytes);
    if (text.isEmpty())
        return false;
    charset = PaperCharset::ReadAsMainProgram(text, path).code;
    return true;
}

// Calls work(0) to work(count - 1), on a few threads at once.
template<typename Work>
void inParallel(size_t count, const Work &work)
{
    const size_t threads = std::min<size_t>({count, std::max(1u, std::thread::hardware_concurrency()), 4});
    std::atomic<size_t> next{0};
    const auto take = [&] {
        for (size_t i = next++; i < count; i = next++)
            work(i);
    };
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t)
        helpers.emplace_back(take);
    take();
    for (std::thread &helper : helpers)
        helper.join();
}

} // namespace

const QByteArray ConvertWorker::ZONE_MARK = QByteArrayLiteral("<!-- saved from url=(0014)about:internet -->\r\n");

ConvertWorker::ConvertWorker(int mode, std::vector<Item> items, QString centralFolder, QObject *parent)
    : QThread(parent), m_mode(mode), m_items(std::move(items)), m_centralFolder(std::move(centralFolder))
{
}

ConvertWorker::~ConvertWorker()
{
    RequestStop();
    wait();
}

int ConvertWorker::ConvertZoneFile(const QString &path)
{
    const AtomicFile::Held read = AtomicFile::readToRewrite(path);
    if (read.error == EFBIG)
        return PageLibrary::kFailed;
    const QByteArray &bytes = read.bytes;
    const QByteArrayView text = upToFirstZero(bytes);
    qsizetype tag = text.indexOf("<HTML");
    if (tag < 0)
        tag = text.indexOf("<html");
    if (tag < 0)
        return PageLibrary::kNotHtml;
    const qsizetype mark = text.indexOf(kMarkStart);
    if (mark >= 0 && mark < tag)
        return PageLibrary::kAlreadyConverted;
    const QByteArray marked = bytes.left(tag) + ZONE_MARK + bytes.mid(tag);
    return replacePage(read, marked) ? PageLibrary::kConverted : PageLibrary::kFailed;
}

int ConvertWorker::ConvertRelativeFile(const QString &path, const QString &centralFolder)
{
    AtomicFile::Held page;
    QString charset;
    if (!readPage(path, page, charset))
        return PageLibrary::kFailed;
    return PageLibrary::MoveAbsImgToRlt(page, charset, centralFolder);
}

void ConvertWorker::run()
{
    try {
        Convert();
    } catch (const std::exception &) {
        emit RunDone(false, true);
    }
}

void ConvertWorker::Convert()
{
    std::vector<const Item *> batch; // relative pages not started yet
    StaleTemporarySweep sweep;
    for (const Item &item : m_items) {
        if (m_stop) {
            emit RunDone(true, false);
            return;
        }
        // Converted, or nothing to convert, in an earlier run of this tab.
        if (item.result == PageLibrary::kNoImages || item.result == PageLibrary::kConverted)
            continue;
        sweep.SweepPage(item.path);
        if (m_mode != Relative) {
            if (!Report({{item.index, ConvertZoneFile(item.path)}}))
                return;
            continue;
        }
        batch.push_back(&item);
        if (batch.size() == RelativeBatch::kPages && !ConvertBatch(batch))
            return;
    }
    if (ConvertBatch(batch))
        emit RunDone(false, false);
}

bool ConvertWorker::ConvertBatch(std::vector<const Item *> &pages)
{
    // The pages are independent: their images are placed on several
    // threads at once, which is most of the time a page takes.
    std::vector<PageLibrary::PlacedPage> placed(pages.size());
    std::vector<AtomicFile::Held> read(pages.size());
    inParallel(pages.size(), [&](size_t i) {
        QString charset;
        placed[i] = readPage(pages[i]->path, read[i], charset)
            ? PageLibrary::PlaceImages(pages[i]->path, read[i].bytes, charset, m_centralFolder)
            : PageLibrary::PlacedPage{PageLibrary::kFailed, {}, {}};
        read[i].bytes.clear(); // which file it was is all the write needs
    });
    RelativeBatch batch;
    for (size_t i = 0; i < pages.size(); ++i)
        batch.Add(pages[i]->index, std::move(read[i]), std::move(placed[i]));
    pages.clear();
    return Report(batch.Commit());
}

bool ConvertWorker::Report(const std::vector<std::pair<int, int>> &results)
{
    for (const auto &[index, result] : results) {
        emit FileDone(index, result);
        if (result == PageLibrary::kNoImageFolder) {
            emit RunDone(false, false);
            return false;
        }
    }
    return true;
}
