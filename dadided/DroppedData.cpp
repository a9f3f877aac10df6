/*
 * Receives images, image addresses, dropped files and dropped text or HTML through window messages
 * and named blocks, and stores each in the current box's folder as named by
 * Station().GetCurrentTray. An image message first arrives with wParam 0, which asks
 * StationCapture to choose a target box; the later call with a box saves the image. OnCopyData
 * stores the tool's path in m_strImagePath, which SaveImageCapture reads; SetImageAddress stores
 * m_imageAddress, which OnCaptureImage uses once and clears. Fetches are asynchronous and
 * bracketed by BeginSave and EndSave, and every outcome ends in ShowNotice.
 */
#include "dadided/DroppedData.h"

#include "common/Names.h"
#include "common/StringTable.h"
#include "dadided/CMainWnd.h"
#include "dadided/CaptureDesktop.h"
#include "dadided/CaptureFile.h"
#include "dadided/DadidedRecentList.h"
#include "dadided/DropBlocks.h"
#include "dadided/PictureKind.h"
#include "dadided/StationCapture.h"
#include "platform/AtomicFile.h"
#include "platform/FileOps.h"
#include "platform/VopaSet.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/NamedBlock.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "store/codec/CompanionFolder.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QRegularExpression>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Posted as the WM_COMMAND id after each handled image message, whether the save worked or a
// notice refused it.
constexpr WPARAM kImageSaved = 10; // ID_IMGCLIP_SAVED
// 32 MiB, which is 33,554,432 bytes: the most a fetched image may be, passed to Fetch together
// with the 30-second timeout below.
constexpr qint64 kMaxImageBytes = 32LL * 1024 * 1024;
constexpr int kImageTimeoutMs = 30000;
// The shortest source line that names an address.
constexpr qsizetype kMinSourceLine = 24;

// A block taken once: read, then removed.
QByteArray takeBlock(const QString &name)
{
    // Removal runs whether or not the read found a block, so a block is consumed by the first
    // take; a missing block reads as an empty array.
    const std::optional<QByteArray> block = NamedBlock::read(name);
    NamedBlock::remove(name);
    return block.value_or(QByteArray());
}

// Re-encodes any decoded image as JPEG in memory; a failed write gives an empty array, which
// SaveImageCapture treats as nothing to save.
QByteArray jpegOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    return writer.write(image) ? bytes : QByteArray();
}

// A local file an image address names: "file:" or an absolute path.
QString localFileOf(const QString &address)
{
    const QUrl url(address);
    if (url.isLocalFile())
        return url.toLocalFile();
    return address.startsWith(QLatin1Char('/')) ? address : QString();
}

} // namespace

LRESULT DroppedData::OnCopyData(const QByteArray &data)
{
    // 520 bytes is at most 260 UTF-16 units. Posting with wParam 0 makes OnImageReceived ask for a
    // box before SaveImageCapture reads this path.
    m_strImagePath = DropBlocks::DecodeUtf16(data.left(520));
    PostWindowMessage(&m_capture.Station(), WM_VOPA_IMAGERECEIVED, 0, 0);
    return 1;
}

void DroppedData::TellClippingTool()
{
    if (const WindowId tool = FindWindow(VopaNames::kImgClipClass))
        PostMessage(tool, WM_COMMAND, kImageSaved, 0);
}

void DroppedData::OnImageReceived(WPARAM wParam, LPARAM lParam)
{
    // wParam 0 is the first pass, which only starts the box choice for this same message. With a
    // box chosen, a negative lParam is refused unless the box is kFixedBox.
    if (wParam == 0) {
        m_capture.ChooseTargetBox(WM_VOPA_IMAGERECEIVED);
        return;
    }
    if (lParam < 0 && wParam != StationCapture::kFixedBox) {
        m_capture.ShowNotice(false, LoadString(61318));
    } else {
        // A negative lParam goes as -1, and a larger one is clamped to INT_MAX so narrowing to int
        // cannot wrap.
        m_capture.Station().GetSaveFolder(lParam < 0 ? -1 : int(qMin<LPARAM>(lParam, INT_MAX)));
        SaveImageCapture();
    }
    TellClippingTool();
}

void DroppedData::OnCaptureImage(WPARAM wParam, LPARAM lParam)
{
    if (wParam == 0) {
        m_capture.ChooseTargetBox(WM_VOPA_CAPTUREIMAGE);
        return;
    }
    if (lParam < 0 && wParam != StationCapture::kFixedBox)
        m_capture.ShowNotice(false, LoadString(61318));
    else {
        m_capture.Station().GetSaveFolder(lParam < 0 ? -1 : int(qMin<LPARAM>(lParam, INT_MAX)));
        // The address is cleared on every path past the box choice, so a later capture never
        // reuses it.
        CaptureFromCache(m_imageAddress);
    }
    m_imageAddress.clear();
    if (m_capture.Station().IsOneShot())
        m_capture.EndOneShot();
}

void DroppedData::SaveImageCapture()
{
    // Without a path from OnCopyData there is nothing to save and no notice.
    if (m_strImagePath.isEmpty())
        return;
    QString folder;
    QString box;
    m_capture.Station().GetCurrentTray(folder, box);
    // The tool's image, read as an image and nothing else.
    const QFileInfo source(m_strImagePath);
    // Only an absolute regular file is decoded, and whatever its format, the result is written as
    // JPEG.
    const QByteArray jpeg = source.isAbsolute() && source.isFile() ? jpegOf(QImage(m_strImagePath)) : QByteArray();
    QString path;
    const QString stem = CaptureFile::UntitledName(m_capture.Now());
    // Write returns the number of the name it took, 0 on failure; an empty JPEG skips the write
    // and counts as a failure.
    const int number = jpeg.isEmpty() ? 0 : CaptureFile::Write(folder, stem, QStringLiteral(".jpg"), jpeg, path);
    if (number == 0) {
        m_capture.ShowNotice(false, LoadString(61321));
        return;
    }
    m_capture.ShowNotice(true, CaptureFile::NumberedName(stem, QStringLiteral(".jpg"), number),
                         QStringLiteral("JPG File /%1").arg(box).left(49), path);
}

void DroppedData::CaptureFromCache(const QString &address)
{
    // The window active at capture time is recorded as the capture's source.
    if (const auto active = m_capture.Desktop().ActiveWindow())
        m_capture.Station().SetCaptureSource(active->window);
    const QString local = localFileOf(address);
    if (!local.isEmpty()) {
        // A local address is copied like a dropped file instead of being fetched.
        if (!QFileInfo(local).isFile() || !SaveDroppedFiles({local}))
            m_capture.ShowNotice(false, LoadString(61321));
        return;
    }
    // A one-shot process stays for the fetch.
    m_capture.BeginSave();
    // EndSave is called once on each path: in the callback after a reply, or in the branch below
    // when Fetch reports it did not start. The address is captured by value because the callback
    // runs after this call returns.
    const bool started = m_capture.Fetch(QUrl(address), kMaxImageBytes, false, kImageTimeoutMs,
                                         [this, address](const PageFetcher::Reply &reply) {
                                             if (reply.ok && !reply.body.isEmpty())
                                                 SaveFetchedImage(address, reply.body);
                                             else
                                                 m_capture.ShowNotice(false, LoadString(61321));
                                             m_capture.EndSave();
                                         });
    if (!started) {
        m_capture.ShowNotice(false, LoadString(61321));
        m_capture.EndSave();
    }
}

void DroppedData::SaveFetchedImage(const QString &address, const QByteArray &bytes)
{
    // Only a picture by its bytes, named as what they are: a page or a
    // drawing under an image's address would run when opened or framed.
    const PictureKind kind = PictureKind::Of(bytes);
    if (!kind.IsPicture()) {
        m_capture.ShowNotice(false, LoadString(61321));
        return;
    }
    QString folder;
    QString box;
    m_capture.Station().GetCurrentTray(folder, box);
    QString name = QUrl(address).fileName(QUrl::FullyDecoded);
    CaptureFile::MakeSafeFileName(name, QStringLiteral("utf-8"));
    QString stem;
    QString extension;
    DroppedFileName(name.isEmpty() ? QStringLiteral("image") : name, stem, extension);
    extension = kind.extension;
    CaptureFile::FitName(stem, extension);
    QString path;
    // The folder must already exist; an empty number means nothing was written.
    const int number = QFileInfo(folder).isDir() ? CaptureFile::Write(folder, stem, extension, bytes, path) : 0;
    if (number == 0) {
        m_capture.ShowNotice(false, LoadString(61321));
        return;
    }
    DadidedRecentList().AddRecent(path, -1);
    NoticeFiles({QFileInfo(path).fileName()}, path, box);
}

void DroppedData::OnDropData(WPARAM wParam, LPARAM lParam)
{
    // lParam 1 carries only the file block; the text blocks are left as they are.
    if (lParam == 1) {
        SaveDroppedFiles(DropBlocks::DecodeFiles(takeBlock(VopaNames::kDropDataFile)));
        return;
    }
    // With both parameters 0, the text blocks are not taken.
    if (wParam == 0 && lParam == 0)
        return;
    // All three blocks are taken before the check, so each one is removed even when another one
    // holds the data.
    const QByteArray text = takeBlock(VopaNames::kDropDataText);
    const QString unicode = DropBlocks::DecodeText(takeBlock(VopaNames::kUnicodeDropDataText));
    const QByteArray html = takeBlock(VopaNames::kDropDataHtml);
    if (!text.isEmpty() || !unicode.isEmpty() || !html.isEmpty())
        SaveDroppedData(text, unicode, html);
}

void DroppedData::NoticeFiles(const QStringList &names, const QString &lastPath, const QString &box)
{
    // The heading gives the count and the box, cut to 300 characters; lastPath is the last file
    // copied.
    m_capture.ShowNotice(true, names.join(QChar(0x3001)),
                         QStringLiteral("Drop File  %1個/%2").arg(names.size()).arg(box).left(300), lastPath);
}

bool DroppedData::SaveDroppedFiles(const QStringList &files)
{
    if (files.isEmpty()) {
        m_capture.ShowNotice(false, LoadString(61316));
        return false;
    }
    QString folder;
    QString box;
    m_capture.Station().GetCurrentTray(folder, box);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        m_capture.ShowNotice(false, LoadString(61317));
        return false;
    }
    QStringList names;
    QString last;
    // A file that fails to copy is skipped while the rest are still copied; only when all of them
    // fail is the drop refused.
    for (const QString &file : files) {
        QString name;
        if (!CopyDroppedFile(file, name, folder))
            continue;
        names.append(name);
        last = folder + QLatin1Char('/') + name;
    }
    if (names.isEmpty()) {
        m_capture.ShowNotice(false, LoadString(61318));
        return false;
    }
    NoticeFiles(names, last, box);
    return true;
}

void DroppedData::DroppedFileName(const QString &fileName, QString &stem, QString &extension)
{
    // Requiring dot > 0 keeps a name like ".bashrc" whole as the stem, with no extension. Example:
    // "x[2]..jpeg" splits into "x[2]." and ".jpeg", which become "x[2]" and ".jpg", and the stem
    // then becomes "x". Each part is cut to 255 characters.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    stem = (dot > 0 ? fileName.left(dot) : fileName).left(255);
    extension = (dot > 0 ? fileName.mid(dot) : QString()).left(255);
    if (extension.compare(QLatin1String(".jpeg"), Qt::CaseInsensitive) == 0)
        extension = QStringLiteral(".jpg");
    if (stem.endsWith(QLatin1String("].")))
        stem.chop(1);
    static const QRegularExpression cacheMark(QStringLiteral("\\[\\d{1,2}\\]$"));
    stem.remove(cacheMark);
    // Only "%20" is decoded; other escapes stay as they are.
    stem.replace(QLatin1String("%20"), QLatin1String(" "));
    if (stem.isEmpty())
        stem = QStringLiteral("file");
    // A hidden file would never show in its box.
    if (stem.startsWith(QLatin1Char('.')))
        stem[0] = QChar(0xff0e);
}

bool DroppedData::CopyDroppedFile(const QString &source, QString &name, const QString &folder)
{
    const QFileInfo info(source);
    // Relative paths, directories, special files and unreadable files are refused before any name
    // is made.
    if (!info.isAbsolute() || !info.isFile() || !info.isReadable())
        return false;
    QString stem;
    QString extension;
    DroppedFileName(info.fileName(), stem, extension);
    // The canonical path resolves links, so the copy reads the real file.
    const QString from = info.canonicalFilePath();
    // A captured page comes with its folder of pictures, under a name
    // that is free for both.
    const QString pictures = CompanionFolder::Of(source);
    const bool withPictures = !pictures.isEmpty() && QFileInfo(pictures).isDir();
    QString target;
    // A copy the user makes: a new paper, created now.
    const int number = CaptureFile::CreateNumbered(
        folder, stem, extension, [&](const QString &path) { return AtomicFile::copyAsNew(from, path, false); },
        target, withPictures ? QStringLiteral(".files") : QString());
    // CreateNumbered gives 0 when no name was free or the copy failed.
    if (number == 0)
        return false;
    // If the pictures fail to copy, the page copy is removed, so a page never stays without its
    // pictures.
    if (withPictures && !CopyPictures(pictures, target, info.completeBaseName())) {
        QFile::remove(target);
        return false;
    }
    // The copy made a moment ago, never what a link in its place points to.
    QFile copied;
    // O_NOFOLLOW refuses to open a link and O_NONBLOCK keeps a FIFO from blocking. The
    // modification time is set to now so the copy sorts as new; if the open fails, the copy still
    // counts as taken.
    const int fd = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 && copied.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        copied.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    else if (fd >= 0)
        ::close(fd);
    name = QFileInfo(target).fileName();
    DadidedRecentList().AddRecent(target, -1);
    return true;
}

bool DroppedData::CopyPictures(const QString &pictures, const QString &page, const QString &oldTitle)
{
    if (!FileOps::allDone(FileOps::copyTo(pictures, CompanionFolder::Of(page), {})))
        return false;
    // The original base name is passed, so the page's links are rewritten only when the copy took
    // a different name.
    if (QFileInfo(page).completeBaseName() != oldTitle)
        CompanionFolder::LeadLinksOfPage(page, oldTitle);
    return true;
}

void DroppedData::SaveDroppedData(const QByteArray &textBlock, const QString &unicode, const QByteArray &htmlBlock)
{
    QString text = unicode;
    QString sourceLine;
    // "\r\nSourceURL:" is 12 characters, so at least 12 more must follow before the tail is split
    // off as the source line; a shorter tail stays in the text.
    const qsizetype source = text.indexOf(QLatin1String("\r\nSourceURL:"));
    if (source >= 0 && text.size() - source >= kMinSourceLine) {
        sourceLine = text.mid(source);
        text.truncate(source);
    }
    // The UTF-8 block is used only when no UTF-16 text remains after the split.
    if (text.isEmpty() && !textBlock.isEmpty())
        text = QString::fromUtf8(textBlock);
    QString html;
    if (!htmlBlock.isEmpty()) {
        // The HTML is cut at its first zero byte, if it has one.
        QByteArray format = htmlBlock.left(htmlBlock.indexOf('\0') < 0 ? htmlBlock.size() : htmlBlock.indexOf('\0'));
        CMultiLangageControl::CleanHtmlFormat(format);
        m_capture.Converter().ConvertHtmlToUnicode(QStringLiteral("utf-8"), format, html);
    }
    // The source line's address is preferred, and the HTML's address is used otherwise.
    const QString address =
        !sourceLine.isEmpty() ? PageCharset::AddressOfLine(sourceLine) : PageCharset::AddressOfHtml(html);
    CaptureState &state = m_capture.State();
    state.captureKind = __GetProfileInt(QStringLiteral("Setting"), QStringLiteral("HTMLSave"), 1);
    if (const auto active = m_capture.Desktop().ActiveWindow())
        m_capture.Station().SetCaptureSource(active->window);
    m_capture.BeginSave();
    // The lambda copies text, html and sourceLine because it runs after this call returns. Only
    // text that had a source line gets a DROPCHARSET line: the head's charset first, then
    // detection, then "utf-8".
    m_capture.FetchPageHead(address, [this, text, html, sourceLine](const StationCapture::PageHead &head) {
        QString marked = text;
        QString declaration;
        QString charset = sourceLine.isEmpty() ? QString() : PageCharset::GetPageCharset(head.lookup, declaration);
        if (!sourceLine.isEmpty()) {
            if (charset.isEmpty())
                m_capture.Converter().DetectCharset(text.toUtf8(), charset);
            marked += QStringLiteral("\r\nDROPCHARSET=%1\r\n").arg(charset.isEmpty() ? QStringLiteral("utf-8") : charset);
        }
        QString declared = html;
        if (!declared.isEmpty())
            PageCharset::AddPageCharsetMeta(declared, head.lookup, declaration);
        m_capture.Saver().SaveCapture(marked, declared, 0);
        m_capture.EndSave();
    });
}
