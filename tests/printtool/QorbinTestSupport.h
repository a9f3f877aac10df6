#pragma once

#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/WindowMessageEvent.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>

#include <utility>

// A window of the test that gives the print tool its orders and records the
// answers posted to it; it takes a failed print's message to tell, as the
// main program does.
class CallerWindow : public QObject
{
public:
    CallerWindow() : endpoint(QStringLiteral("VOPA_TEST_CALLER"), QString(), this) {}

    bool event(QEvent *e) override
    {
        if (e->type() != WindowMessageEvent::eventType())
            return QObject::event(e);
        auto *m = static_cast<WindowMessageEvent *>(e);
        if (m->message() == WM_COMMAND && m->wParam() == ID_PRINT_FAILED)
            m->setResult(1);
        answers.append({m->message(), m->wParam()});
        data.append(m->data());
        return true;
    }

    QList<std::pair<UINT, WPARAM>> takeAnswers()
    {
        QCoreApplication::processEvents();
        return std::exchange(answers, {});
    }

    IpcEndpoint endpoint;
    QList<std::pair<UINT, WPARAM>> answers;
    // The bytes each answer carried, in the same order.
    QList<QByteArray> data;
};
