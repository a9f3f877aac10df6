#pragma once

#include "platform/AtomicFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The least of the maker's page library that the link converter needs:
// rewriting the absolute image paths of a saved page as relative ones.
namespace PageLibrary {

// Results of MoveAbsImgToRlt.
enum : int {
    kNoImageFolder = 0, // the central image folder is missing
    kNoImages = 1,      // no images to convert
    kFailed = 2,        // the page or an image could not be written
    kConverted = 3,
    kAlreadyConverted = 5, // the links are relative, or the zone mark is there
    kNotHtml = 6,
};

// A page nobody may write (no write permission, or none for this user):
// it is never replaced, whoever runs the converter.
bool IsWriteProtected(const QString &path);

// The central image folder of pages saved with absolute image paths:
// Option/HIFDir, else "HtmlImage" in the data folder.
QString CentralImageFolder();

// The page's own folder of images, "<name>.files" beside it.
QString FilesFolder(const QString &page);

// Rewrites the image links of the page at path (its bytes, in the code
// charset names) that point into the central image folder: each image is
// copied into the page's own "<name>.files" folder (a file of its own with
// the central image's permissions and times, its bytes shared where the file
// system can; the central image stays) and the link becomes relative to the
// page. Links are found and replaced in the page's own bytes, so every
// other byte stays as it was; the page is replaced through
// the atomic writer, keeping its permissions, label and creation time (and
// the label the settings keep by that time, KeyedLabel::RewritePaper), once
// the images it names are on disk.
// Links written on Windows ("C:\...\HtmlImage\a.gif") are found by the
// central folder's name.
// The page is written only where it still holds those bytes, and only
// into the file that holds them: a page changed since, or another file (or
// a link) in its place, stays as it is (kFailed).
int MoveAbsImgToRlt(const QString &path, const QByteArray &page, const QString &charset,
                    const QString &centralFolder);
// The same for a page read to be written back: into the file read alone.
int MoveAbsImgToRlt(const AtomicFile::Held &page, const QString &charset, const QString &centralFolder);

// MoveAbsImgToRlt in two steps, for a run that makes the images of many
// pages last together: PlaceImages copies the images (unflushed) and
// answers the new page; MakeLasting of its folders must come before the
// page is written.
struct PlacedPage
{
    int result = kFailed;
    QByteArray bytes;    // with result kConverted: the page to write
    QStringList folders; // where images went
};
PlacedPage PlaceImages(const QString &path, const QByteArray &page, const QString &charset,
                   const QString &centralFolder);
// Makes what was written into the folders last: one flush of each file
// system, then the folders' names.
void MakeLasting(const QStringList &folders);

} // namespace PageLibrary
