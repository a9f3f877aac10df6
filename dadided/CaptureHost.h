#pragma once

#include <QDateTime>
#include <QString>

struct PageImagesJob;

// What the capture work asks of the station around it: the notices, the
// messages, the capture source's title, the time, and the hand-overs after
// a save. The station window answers it; tests pass a fake.
class CaptureHost
{
public:
    virtual ~CaptureHost() = default;

    // The notice of a capture, shown by a process of its own.
    virtual void ShowNotice(bool success, const QString &text = {}, const QString &detail = {},
                            const QString &path = {}) = 0;
    // A message box over the capture source, with the exclamation icon.
    virtual void ShowMessage(int stringId) = 0;
    // The title of the window the capture came from; empty when it has none.
    virtual QString SourceTitle() = 0;
    virtual QDateTime Now() = 0;
    // The main program reads its recent papers again.
    virtual void PostRecentChanged() = 0;
    // The images of a saved page are fetched and kept beside it.
    virtual void StartPageImages(const PageImagesJob &job) = 0;
};
