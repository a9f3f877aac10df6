#pragma once

#include "platform/ipc/IpcMessage.h"

#include <QBasicTimer>
#include <QString>
#include <QWidget>

class IpcEndpoint;

// What a notice shows, as the block "DADIDED_MESSAGE" carries it: three
// UTF-16 fields of 260 units (each ends at its first null) and the outcome.
struct NOTICEDATA
{
    QString text;
    QString detail;
    QString path; // the saved file, "heart" for a waiting notice, or empty
    qint32 success = 0;

    static constexpr qsizetype kSize = 1564;
    static constexpr qsizetype kFieldUnits = 260;
    // The path of a waiting notice, and its usual text (a string number).
    static constexpr QLatin1String kWaitingPath{"heart"};
    static constexpr int kWaitingTextId = 61351;

    QByteArray Encode() const;
    static NOTICEDATA Decode(const QByteArray &block);
    bool IsWaiting() const { return path == kWaitingPath; }
};

// The notice near the middle of the screen after a capture: success or
// failure, the saved file's icon and a detail line, a sound, and gone after
// a moment. Each notice runs in a process of its own; a later notice hands
// its text to the open one (Setting/Message names its endpoint) instead of
// opening a second.
class CMessageBox : public QWidget
{
    Q_OBJECT

public:
    CMessageBox(bool hide, bool wait);
    ~CMessageBox() override;

    // Registers the notice's endpoint and publishes it in Setting/Message.
    bool Create();
    WindowId windowId() const;
    // Reads the block (or the command line), places, sounds and times the
    // notice. False when there is nothing to show and the notice went.
    bool ShowNotice();

    const NOTICEDATA &Notice() const { return m_data; }

    static constexpr QSize kSize{230, 60};
    static constexpr int kShowMs = 1300;
    static constexpr int kWaitingShowMs = 15000;

    // The notice of Setting/Message when it still stands, else 0.
    static WindowId OpenNotice();

signals:
    void noticeClosed();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void Destroy();

    const bool m_hide;
    const bool m_wait;
    NOTICEDATA m_data;
    IpcEndpoint *m_endpoint = nullptr;
    QBasicTimer m_timer;
    QPoint m_dragOffset;
    bool m_closed = false;
};
