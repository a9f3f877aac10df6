#pragma once

#include "common/FileTime.h"
#include "panes/CBinderFrame.h"
#include "platform/FileAttributes.h"
#include "platform/VopaSet.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A frame with a real store over a temporary box folder, recording what the
// paper list asks of it.
class FakeBinderFrame : public CBinderFrame
{
public:
    FakeBinderFrame()
    {
        // Labels fall back to settings keyed by creation time: each test
        // keeps its own.
        VopaSet::useFile(dir.filePath(QStringLiteral("registry.ini")));
        CTopic box;
        box.SetName(QStringLiteral("box"));
        box.SetPath(Folder());
        boxes.SetCurSel(boxes.AddTopic(box));
        files.SetFolderSet(&boxes);
        files.UseLabelStreams(false);
        files.LoadLabelDefs();
    }

    QString Folder() const { return dir.path(); }
    QString PathOf(const QString &name) const { return dir.filePath(name); }

    // A paper created and last written at local wall-clock times.
    void AddPaper(const QString &name, const QDateTime &created, const QDateTime &written, qint64 size = 4)
    {
        QFile file(PathOf(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        file.close();
        ASSERT_TRUE(FileAttributes::setCreationTime(file.fileName(), FileTime::fromDateTime(created)));
        ASSERT_TRUE(FileAttributes::setLastWriteTime(file.fileName(), FileTime::fromDateTime(written)));
    }
    void AddFolder(const QString &name) { ASSERT_TRUE(QDir(Folder()).mkdir(name)); }
    void Scan() { files.Reload(Folder()); }

    CFileSet &BinderFileSet() override { return files; }
    CFolderSet &BinderFolderSet() override { return boxes; }
    QIcon SmallImage(int image) override
    {
        QPixmap pixmap(16, 16);
        pixmap.fill(QColor(image, 0, 0));
        return QIcon(pixmap);
    }
    void OpenPaper(int index, BOOL fromClick) override { opened.append({index, fromClick}); }
    void OpenPath(const QString &path, BOOL asNewBox) override { openedPaths.append({path, asNewBox}); }
    void OpenWithShell(const QString &path, const QString &) override { shellOpened.append(path); }
    void FocusPaperView() override { ++focusedView; }
    void SetSortMode(int mode) override
    {
        sortModes.append(mode);
        files.SetSortMode(mode);
    }
    void SendCommand(UINT id) override { commands.append(id); }
    void DeleteSelectedPapers() override { ++deletes; }
    void ShowMessage(const QString &text) override { messages.append(text); }

    QTemporaryDir dir;
    CFileSet files;
    CFolderSet boxes;
    QList<std::pair<int, int>> opened;
    QList<std::pair<QString, int>> openedPaths;
    QStringList shellOpened;
    int focusedView = 0;
    QList<int> sortModes;
    QList<UINT> commands;
    int deletes = 0;
    QStringList messages;
};
