#pragma once

#include "dadided/HtmlTokenizer.h"
#include "platform/net/http/PageFetcher.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// A page that was just saved, for its image step.
struct PageImagesJob
{
    QString path;       // the saved file
    QString page;       // its text
    QString charset;    // the code it was written in
    QString address;    // the page's address
    bool archive = false; // a web archive (".mht") rather than a page with a ".files" folder
    QByteArray written; // the bytes written, to tell whether the file changed since
    QString base;       // what its relative addresses resolve against
};

// The image step after a page is saved: the addresses a browser may load
// for its pictures are made absolute where the page's copy left them
// relative (PictureSources::Resolve: a srcset, a picture's source, a src
// behind another value of its tag), then its images (the http and https
// addresses of its img tags) are fetched and kept, either in the folder
// "<name>.files" beside the page (PictureFolder), whose img tags then name
// them there, or with the page in a web archive (multipart/related, as MHT
// files are); an img whose picture is kept loses what the view would load
// instead (its srcset, its picture's sources). The saved file is rewritten
// only while it is still as it was written. Only replies whose bytes are a
// picture are kept (PictureKind), named with the extension of their kind;
// an image that cannot be had so keeps its address, and the step's end
// tells how many did. The outside program "Vopa_ZuraROriz" is then told
// the folder and the address, when it exists.
class PageImages : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxImages = 100;
    static constexpr qint64 kMaxImageBytes = 16LL * 1024 * 1024;
    static constexpr int kTimeoutMs = 30000;

    explicit PageImages(PageFetcher &fetcher, QObject *parent = nullptr);

    void Start(const PageImagesJob &job);
    bool IsBusy() const { return !m_jobs.isEmpty(); }

    // The addresses of the page's images (the src values of its img tags
    // as a browser reads it), each once, in order, up to the limit.
    static QStringList ImageAddresses(const QString &page);
    // The page with the src value of every img tag (as a browser reads the
    // page) that is one of the addresses replaced by its new value, and
    // what else the view could load in its place gone
    // (PictureSources::KeepOnly).
    static QString Rewrite(const QString &page, const QMap<QString, QString> &values);

    struct Part
    {
        QString address;
        QByteArray contentType;
        QByteArray bytes;
    };
    // A web archive of the page's bytes and its images.
    static QByteArray BuildArchive(const QByteArray &page, const QString &charset, const QString &address,
                                   const QList<Part> &images);

signals:
    // The step of a page ended (also when nothing was fetched); missing:
    // how many of its pictures were not kept and stay on the web (those of
    // its SVG drawings among them); frames: how many of its frames show
    // what stayed on the web, as the browsers copy only the frame.
    void finished(const QString &path, int missing, int frames);

private:
    struct Job
    {
        PageImagesJob job;
        QMap<int, QString> pending; // fetch id -> address
        QList<Part> images;
        QString page;    // the page with its picture addresses resolved
        int asked = 0;   // images fetched
        int missing = 0; // images not even fetched
        int frames = 0;  // frames whose contents stay on the web
    };

    static QStringList AllImageAddresses(const QString &page);
    // How many of the attributes name an address on the web.
    static int OnTheWeb(const QString &page, const std::vector<HtmlTokenizer::Attribute> &addresses);
    void OnFetched(const PageFetcher::Reply &reply);
    // By value: the job leaves the list it may be referred from.
    void Finish(std::shared_ptr<Job> job);
    // Each keeps the job's images; how many the page then names.
    int KeepInFolder(const Job &job);
    int KeepInArchive(const Job &job);
    bool Replace(const PageImagesJob &job, const QByteArray &bytes);

    PageFetcher &m_fetcher;
    QList<std::shared_ptr<Job>> m_jobs;
};
