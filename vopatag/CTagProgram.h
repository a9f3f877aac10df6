#pragma once

#include "platform/ipc/IpcMessage.h"
#include "store/CTagSet.h"
#include "store/TagHost.h"

#include <QBasicTimer>
#include <QMap>
#include <QObject>

class CTagNote;
class IpcEndpoint;

// The tag program "VopaTag": it registers its window (class and title
// "VopaTag") and shows each tag record of the settings as a small note on
// the desktop. The main program and the capture station tell it when the
// tags change, when to show them and when a new bookmark is wanted.
class CTagProgram : public QObject, public CTagSet, private TagHost
{
    Q_OBJECT

public:
    CTagProgram();
    ~CTagProgram() override;

    bool Create();
    WindowId windowId() const;

    // Reads the records again and shows one note for each.
    void ShowAllTags();
    // A tag for the newest recent paper, at the pointer.
    void MakeBookmark();
    QList<CTagNote *> Notes() const;
    // How often it looks whether a main window or the station still runs;
    // with neither the tags have no one to stay for.
    static constexpr int kWatchMs = 5000;

signals:
    void closed();

protected:
    bool event(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void Close();
    quint64 FindTagWindow() override;
    bool StartTagProgram() override;
    bool PostToTagWindow(quint64 window, UINT message, WPARAM wParam, LPARAM lParam) override;
    QPoint CursorPos() override;

    IpcEndpoint *m_endpoint = nullptr;
    QMap<int, CTagNote *> m_notes; // by the tag's key
    QBasicTimer m_watch;
};
