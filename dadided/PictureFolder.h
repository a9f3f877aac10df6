#pragma once

#include <QByteArray>
#include <QString>

// The folder a captured page's pictures are kept in, "<stem>.files" beside
// the page, made by the capture itself and by no one else: a new folder
// (never one that was there, nor a link followed; where the name is taken,
// "<stem> (2).files" and on), held open while the pictures are written, so
// that they go into that folder whatever its name comes to name meanwhile.
// Each picture is a new file, created exclusively and never through a link.
class PictureFolder
{
public:
    PictureFolder() = default;
    ~PictureFolder();
    PictureFolder(const PictureFolder &) = delete;
    PictureFolder &operator=(const PictureFolder &) = delete;

    // Makes the folder in parent; false when none could be made.
    bool Make(const QString &parent, const QString &stem);
    QString Path() const { return m_path; }
    QString Name() const;

    // Writes the bytes as a new file "stem extension" of the folder,
    // "stem (2)extension" and on while the name is taken (on a disk whose
    // names Windows reads, a name Windows opens); the name written, empty
    // when none could be (nothing is left of a failed write).
    QString Write(const QString &stem, const QString &extension, const QByteArray &bytes);
    // The folder's entries on the disk, before a page names them.
    void Flush();

private:
    int m_fd = -1;
    QString m_path;
    bool m_windowsNames = false; // names fitted for Windows
};
