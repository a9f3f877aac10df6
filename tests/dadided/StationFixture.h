/*
 * Gives station tests a resident CMainWnd whose capture work is a RecordingCapture, plus fake
 * windows of other programs. A FakeWindow's endpoint delivers window message events to its
 * MessageRecorder, which stores each one and, when answer is set, hands back its result. SetUp
 * builds the station, then gives it the capture while keeping a raw pointer to it; TearDown
 * destroys the station before the base fixture tears down.
 */
#pragma once

#include "dadided/CaptureSequence.h"
#include "dadided/CMainWnd.h"
#include "platform/gui/Prompt.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "tests/dadided/BoxListFixture.h"

#include <QCoreApplication>
#include <QList>

#include <memory>

// Collects the messages a window of the test gets.
class MessageRecorder : public QObject
{
public:
    struct Message
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    // What a sent message answers.
    std::function<LRESULT(UINT)> answer;
    QList<Message> messages;

    // Keeps arrival order; an empty list when no message has that code.
    QList<Message> of(UINT message) const
    {
        QList<Message> found;
        for (const Message &m : messages) {
            if (m.message == message)
                found.append(m);
        }
        return found;
    }

protected:
    // Returns true for every window message event, so it counts as handled even when answer is
    // unset and no result is given.
    bool event(QEvent *event) override
    {
        if (event->type() != WindowMessageEvent::eventType())
            return QObject::event(event);
        auto *m = static_cast<WindowMessageEvent *>(event);
        messages.append({m->message(), m->wParam(), m->lParam()});
        if (answer)
            m->setResult(answer(m->message()));
        return true;
    }
};

// A window of another program: an endpoint of the test's own.
struct FakeWindow
{
    // The recorder is declared before the endpoint, so it is built before the endpoint takes its
    // address and outlives it.
    FakeWindow(const QString &windowClass, const QString &title) : endpoint(windowClass, title, &recorder) {}

    WindowId id() const { return endpoint.id(); }

    MessageRecorder recorder;
    IpcEndpoint endpoint;
};

// The capture work of a station under test: what reached it.
class RecordingCapture : public CaptureSequence
{
public:
    QList<int> commands;
    QList<UINT> messages;
    QList<QByteArray> data;
    int oneShots = 0;

    void StartOneShot(const DadidedCommandLine &) override { ++oneShots; }
    void OnCommand(int command) override { commands.append(command); }
    // Runs the command at once, so tests see its effect without waiting.
    void AfterHotKey(std::function<void()> command) override { command(); }
    LRESULT OnMessage(UINT message, WPARAM, LPARAM, const QByteArray &bytes) override
    {
        messages.append(message);
        data.append(bytes);
        return 1;
    }
};

// A resident station window with a recording capture, its message boxes
// answered by the test.
class StationFixture : public BoxListFixture
{
protected:
    void SetUp() override
    {
        BoxListFixture::SetUp();
        station = std::make_unique<CMainWnd>(false);
        auto recording = std::make_unique<RecordingCapture>();
        // The station owns the capture; this pointer stays valid only until station is reset.
        capture = recording.get();
        station->SetCapture(std::move(recording));
    }

    void TearDown() override
    {
        station.reset();
        BoxListFixture::TearDown();
    }

    static void flush() { QCoreApplication::processEvents(); }

    std::unique_ptr<CMainWnd> station;
    RecordingCapture *capture = nullptr;
    Prompt::Script script;
    // Binds to script's list, which is built first because script is declared earlier.
    QStringList &prompts = script.texts;
};
