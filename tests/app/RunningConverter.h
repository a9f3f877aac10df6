#pragma once

#include "common/Names.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/WindowMessageEvent.h"

#include <QList>
#include <QObject>

#include <tuple>

// A link converter that runs already: it records what it is told.
class RunningConverter : public QObject
{
public:
    RunningConverter() : endpoint(VopaNames::kMarliskClass, QStringLiteral("HTML変換"), this) {}
    bool event(QEvent *e) override
    {
        if (e->type() != WindowMessageEvent::eventType())
            return QObject::event(e);
        const auto *m = static_cast<WindowMessageEvent *>(e);
        told.append({m->message(), m->wParam(), m->lParam()});
        return true;
    }
    IpcEndpoint endpoint;
    QList<std::tuple<UINT, WPARAM, LPARAM>> told;
};
