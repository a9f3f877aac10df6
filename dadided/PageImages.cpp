/*
 * Fetches the pictures a saved capture page shows and keeps them with it. Either they go into a
 * picture folder and the page's img sources are rewritten to point there, or they go into a
 * multipart/related archive that replaces the page file. Start resolves the page against its base,
 * collects up to kMaxImages fetchable img sources and asks PageFetcher for each. OnFetched gathers
 * replies into the matching Job, and Finish, once none is pending, writes the result and emits
 * finished. The page file is rewritten only while it still holds the bytes the capture wrote.
 */
#include "dadided/PageImages.h"

#include "dadided/CMultiLangageControl.h"
#include "dadided/CaptureFile.h"
#include "dadided/CaptureSaver.h"
#include "dadided/HtmlText.h"
#include "dadided/PictureFolder.h"
#include "dadided/PictureKind.h"
#include "dadided/PictureSources.h"
#include "platform/AtomicFile.h"
#include "platform/KeyedLabel.h"
#include "platform/ProgramFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QUrl>

#include <algorithm>

namespace {

const QString kOutsideProgram = QStringLiteral("Vopa_ZuraROriz");
// Base64 is cut into lines of 76 characters.
constexpr int kBase64Line = 76;
// Leaves room within 76 columns for the "=" of a soft break.
constexpr int kQuotedLine = 75;

QString valueOf(const QString &page, const HtmlTokenizer::Attribute &attribute)
{
    // The value as written in the page, with its character references not yet decoded.
    return page.mid(attribute.valueStart, attribute.valueEnd - attribute.valueStart);
}

QByteArray quotedPrintable(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 8);
    int column = 0;
    const auto put = [&](const QByteArray &piece) {
        // A soft break "=\r\n" goes before a piece that would pass the column limit, so an "=XX"
        // triplet is never split.
        if (column + piece.size() > kQuotedLine) {
            out += "=\r\n";
            column = 0;
        }
        out += piece;
        column += int(piece.size());
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = uchar(bytes[i]);
        // CR LF pairs pass as line breaks and reset the column.
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            out += "\r\n";
            column = 0;
            ++i;
            continue;
        }
        // Printable ASCII other than "=" passes as it is. A space passes only when neither a line
        // break nor the end follows it. Everything else becomes "=XX": "=" gives "=3D", a lone LF
        // gives "=0A", and byte 0xE9 gives "=E9".
        const bool plain = (c >= 33 && c <= 126 && c != '=') || (c == ' ' && i + 1 < bytes.size()
                                                                   && bytes[i + 1] != '\r' && bytes[i + 1] != '\n');
        put(plain ? QByteArray(1, char(c)) : QByteArray("=") + QByteArray::number(c, 16).toUpper().rightJustified(2, '0'));
    }
    return out;
}

QByteArray base64Lines(const QByteArray &bytes)
{
    const QByteArray encoded = bytes.toBase64();
    QByteArray out;
    out.reserve(encoded.size() + encoded.size() / kBase64Line * 2 + 2);
    // 100 encoded characters give one line of 76 and one of 24, each ending in CR LF.
    for (qsizetype i = 0; i < encoded.size(); i += kBase64Line)
        out += encoded.mid(i, kBase64Line) + "\r\n";
    return out;
}

// A header value without line breaks, so that no header can be added.
QByteArray headerValue(const QString &text)
{
    QByteArray value = text.toUtf8();
    value.replace('\r', ' ');
    value.replace('\n', ' ');
    return value;
}

// The stem an image is kept under: the last part of its address's path
// without its extension (the picture's kind gives the extension), as a
// name the file system takes, cut to the bytes a name may have.
QString imageStem(const QString &address, QLatin1String extension)
{
    QString stem = QUrl(address).fileName(QUrl::FullyDecoded);
    const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        stem.truncate(dot);
    CaptureFile::MakeSafeFileName(stem, QStringLiteral("utf-8"));
    if (stem.isEmpty())
        stem = QStringLiteral("image");
    // Only the name's own length is bounded: a picture's path is not held
    // to a paper's length.
    CaptureFile::FitName(stem, extension);
    return stem;
}

} // namespace

PageImages::PageImages(PageFetcher &fetcher, QObject *parent) : QObject(parent), m_fetcher(fetcher)
{
    // Every reply of the shared fetcher comes here; a reply with an id no job is waiting for is
    // ignored.
    connect(&m_fetcher, &PageFetcher::fetched, this, &PageImages::OnFetched);
}

QStringList PageImages::ImageAddresses(const QString &page)
{
    return AllImageAddresses(page).mid(0, kMaxImages);
}

QStringList PageImages::AllImageAddresses(const QString &page)
{
    QStringList addresses;
    for (const HtmlTokenizer::Attribute &attribute : PictureSources::ImgSources(page)) {
        const QString source = valueOf(page, attribute);
        const QString address = HtmlText::DecodeReferences(source).trimmed();
        // Fetchability is judged on the decoded, trimmed address, but the raw source is kept and
        // deduplicated as written. The raw source is the key that Rewrite and OnFetched later
        // match on.
        if (PageFetcher::IsFetchable(QUrl(address)) && !addresses.contains(source))
            addresses.append(source);
    }
    return addresses;
}

int PageImages::OnTheWeb(const QString &page, const std::vector<HtmlTokenizer::Attribute> &addresses)
{
    // Each occurrence counts; repeats are not merged.
    return int(std::count_if(addresses.begin(), addresses.end(), [&page](const HtmlTokenizer::Attribute &attribute) {
        return PageFetcher::IsFetchable(QUrl(HtmlText::DecodeReferences(valueOf(page, attribute)).trimmed()));
    }));
}

QString PageImages::Rewrite(const QString &page, const QMap<QString, QString> &values)
{
    return PictureSources::KeepOnly(page, values);
}

QByteArray PageImages::BuildArchive(const QByteArray &page, const QString &charset, const QString &address,
                                    const QList<Part> &images)
{
    // A random 64-bit boundary in hex, so the page's text is not expected to hold it.
    const QByteArray boundary = "----=_NextPart_Vopa_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    QByteArray out;
    out += "From: <Saved by Vopa>\r\n";
    out += "Date: " + QDateTime::currentDateTimeUtc().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/related;\r\n\ttype=\"text/html\";\r\n\tboundary=\"" + boundary + "\"\r\n\r\n";
    out += "This is a multi-part message in MIME format.\r\n\r\n";
    out += "--" + boundary + "\r\n";
    out += "Content-Type: text/html;\r\n\tcharset=\"" + headerValue(charset) + "\"\r\n";
    out += "Content-Transfer-Encoding: quoted-printable\r\n";
    if (!address.isEmpty())
        out += "Content-Location: " + headerValue(address) + "\r\n";
    // The page goes as quoted-printable, so its bytes in any charset survive as 7-bit lines.
    out += "\r\n" + quotedPrintable(page) + "\r\n\r\n";
    for (const Part &image : images) {
        out += "--" + boundary + "\r\n";
        out += "Content-Type: " + headerValue(QString::fromLatin1(image.contentType)) + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        // The image's address as Content-Location is what the page's src must equal for the view
        // to find the part.
        out += "Content-Location: " + headerValue(image.address) + "\r\n\r\n";
        out += base64Lines(image.bytes) + "\r\n";
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

void PageImages::Start(const PageImagesJob &job)
{
    auto running = std::make_shared<Job>();
    running->job = job;
    // Resolving first makes relative sources absolute, so they can be fetched and matched.
    running->page = PictureSources::Resolve(job.page, job.base);
    const QStringList addresses = AllImageAddresses(running->page);
    // Those past the limit stay on the web, as do a drawing's pictures and
    // what a frame shows.
    running->missing = int(qMax<qsizetype>(0, addresses.size() - kMaxImages))
        + OnTheWeb(running->page, PictureSources::DrawingSources(running->page));
    running->frames = OnTheWeb(running->page, PictureSources::SourcesOf(running->page, {HtmlElement::Name::IFrame,
                                                                                        HtmlElement::Name::Frame},
                                                                     {QLatin1String("src")}));
    for (const QString &source : addresses.mid(0, kMaxImages)) {
        const QUrl url(HtmlText::DecodeReferences(source).trimmed());
        // An id of 0 means the fetch was not started; that picture counts as missing.
        if (const int id = m_fetcher.Fetch(url, kMaxImageBytes, false, kTimeoutMs))
            running->pending.insert(id, source);
        else
            ++running->missing;
    }
    running->asked = int(running->pending.size());
    // The job is listed before any Finish, since Finish removes it from m_jobs.
    m_jobs.append(running);
    // With nothing asked, the job finishes at once.
    if (running->pending.isEmpty())
        Finish(running);
}

void PageImages::OnFetched(const PageFetcher::Reply &reply)
{
    for (const std::shared_ptr<Job> &job : std::as_const(m_jobs)) {
        const auto found = job->pending.constFind(reply.id);
        if (found == job->pending.cend())
            continue;
        // Only pictures by their bytes are kept, whatever the server called
        // them: a page or a drawing beside the paper would run when framed.
        const PictureKind kind = PictureKind::Of(reply.body);
        if (reply.ok && kind.IsPicture())
            job->images.append({*found, QByteArray(kind.contentType.data(), kind.contentType.size()), reply.body});
        job->pending.erase(found);
        if (job->pending.isEmpty())
            Finish(job);
        // An id belongs to one job, so the search stops at the first match.
        return;
    }
}

void PageImages::Finish(std::shared_ptr<Job> job)
{
    // The job leaves the list first, so no later reply can reach it.
    m_jobs.removeOne(job);
    const int kept = job->job.archive ? KeepInArchive(*job) : KeepInFolder(*job);
    // This reports the pictures not kept: with 3 asked, 1 past the limit and 2 kept, that is 2.
    // The frame count is reported apart.
    emit finished(job->job.path, job->missing + job->asked - kept, job->frames);
}

bool PageImages::Replace(const PageImagesJob &job, const QByteArray &bytes)
{
    // Never over what the user (or anyone) wrote into the file since, nor
    // through a link that took its place, then or while the page is read:
    // the page read is the one file written, and only while it holds what
    // the station wrote. A label set meanwhile stays.
    const AtomicFile::Held read = AtomicFile::readToRewrite(job.path, AtomicFile::AtLink::Refuse);
    // The bytes read must equal the bytes the capture wrote.
    return read.isRead() && read.bytes == job.written && KeyedLabel::RewritePaper(read, bytes);
}

int PageImages::KeepInFolder(const Job &job)
{
    const QFileInfo page(job.job.path);
    PictureFolder folder;
    QMap<QString, QString> values;
    // The folder is made beside the page and named after its base name, and only when a picture
    // arrived.
    if (!job.images.isEmpty() && folder.Make(page.absolutePath(), page.completeBaseName())) {
        const QByteArray folderName = QUrl::toPercentEncoding(folder.Name());
        for (const Part &image : job.images) {
            const QLatin1String extension = PictureKind::Of(image.bytes).extension;
            const QString name = folder.Write(imageStem(HtmlText::DecodeReferences(image.address), extension),
                                              extension, image.bytes);
            if (!name.isEmpty())
                values.insert(image.address, QString::fromUtf8(folderName + '/' + QUrl::toPercentEncoding(name)));
        }
        folder.Flush();
    }
    bool replaced = false;
    // The page is also rewritten when resolving alone changed it, even with no picture kept.
    if (!values.isEmpty() || job.page != job.job.page) {
        CMultiLangageControl converter;
        QString rewritten = Rewrite(job.page, values);
        replaced = Replace(job.job, CaptureSaver::PageBytes(rewritten, job.job.charset, converter));
    }
    const QString outside = ProgramPath(kOutsideProgram);
    if (QFileInfo(outside).isExecutable()) {
        const QString path = !folder.Path().isEmpty() ? folder.Path()
                                                      : page.dir().filePath(page.completeBaseName() + QStringLiteral(".files"));
        // When the program named by kOutsideProgram is present, it is started detached with the
        // folder, or the "<base>.files" path where no folder was made, and the page's address.
        QProcess::startDetached(outside, {QStringLiteral("/path=") + path, QStringLiteral("/url=") + job.job.address});
    }
    // Pictures count as kept only when the page was rewritten; values holds one entry per distinct
    // source.
    return replaced ? int(values.size()) : 0;
}

int PageImages::KeepInArchive(const Job &job)
{
    QList<Part> images = job.images;
    QMap<QString, QString> values;
    for (Part &image : images) {
        const QString address = HtmlText::DecodeReferences(image.address);
        // Each raw source maps to its decoded address, and the part carries that same address, so
        // the rewritten src and the part's Content-Location match.
        values.insert(image.address, address);
        image.address = address;
    }
    // The archive's pictures stand for their img's src alone: what else the
    // view could load for them goes.
    QByteArray page = job.job.written;
    QString rewritten = Rewrite(job.page, values);
    if (rewritten != job.job.page) {
        CMultiLangageControl converter;
        page = CaptureSaver::PageBytes(rewritten, job.job.charset, converter);
    }
    return Replace(job.job, BuildArchive(page, job.job.charset, job.job.address, images)) ? int(images.size()) : 0;
}
