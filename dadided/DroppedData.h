#pragma once

#include "common/Messages.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class StationCapture;

// The captures that do not come through the clipboard: an image file the
// clipping tool hands over, an image address (a file here, or fetched),
// files dropped on the drop window or a list menu, and dropped text and
// HTML. Files are copied here; text and HTML end in SaveCapture.
class DroppedData
{
public:
    explicit DroppedData(StationCapture &capture) : m_capture(capture) {}

    // WM_COPYDATA: the clipping tool's image path (UTF-16, up to its zero).
    LRESULT OnCopyData(const QByteArray &data);
    // WM_VOPA_IMAGERECEIVED and WM_VOPA_CAPTUREIMAGE: box choice, then save.
    void OnImageReceived(WPARAM wParam, LPARAM lParam);
    void OnCaptureImage(WPARAM wParam, LPARAM lParam);
    // The image address of a one-shot capture ("/image").
    void SetImageAddress(const QString &address) { m_imageAddress = address.left(2048); }
    // WM_VOPA_DROPDATA: lParam 1 the file block, else the text blocks.
    void OnDropData(WPARAM wParam, LPARAM lParam);

    // SaveImageCapture: the clipping tool's image as a JPEG in the box.
    void SaveImageCapture();
    // CaptureFromCache: the image of an address into the box; a fetched
    // one only when its bytes are a picture (PictureKind).
    void CaptureFromCache(const QString &address);
    // SaveDroppedFiles: true when at least one file was taken.
    bool SaveDroppedFiles(const QStringList &files);
    // CopyDroppedFile: the file as a new one in the folder, a captured
    // page with its folder of pictures; its name.
    bool CopyDroppedFile(const QString &source, QString &name, const QString &folder);
    // SaveDroppedData: text (UTF-8 block), UTF-16 text with its source line,
    // "HTML Format" bytes; each empty when its block is missing.
    void SaveDroppedData(const QByteArray &text, const QString &unicode, const QByteArray &html);

    // The name a dropped file gets: ".jpeg" as ".jpg", a browser cache's
    // "[1]" gone, "%20" as a blank.
    static void DroppedFileName(const QString &fileName, QString &stem, QString &extension);

    const QString &ImagePath() const { return m_strImagePath; }

private:
    void TellClippingTool();
    void SaveFetchedImage(const QString &address, const QByteArray &bytes);
    void NoticeFiles(const QStringList &names, const QString &lastPath, const QString &box);
    // A page's folder of pictures copied beside its copy page, whose links
    // are led to it where the copy took another name than oldTitle.
    static bool CopyPictures(const QString &pictures, const QString &page, const QString &oldTitle);

    StationCapture &m_capture;
    QString m_strImagePath;
    QString m_imageAddress;
};
