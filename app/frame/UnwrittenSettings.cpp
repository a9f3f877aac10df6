#include "app/frame/UnwrittenSettings.h"

#include "app/hosts/FrameHost.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/VopaSet.h"
#include "platform/gui/Prompt.h"
#include "platform/gui/SessionEnd.h"
#include "store/FileFailure.h"

#include <QPointer>
#include <QScopedValueRollback>
#include <QWidget>

#include <cerrno>

UnwrittenSettings::UnwrittenSettings(const FrameContext &frame)
    : m_frame(frame)
{
    m_tryAgain.setInterval(kTryAgainMs);
    QObject::connect(&m_tryAgain, &QTimer::timeout, [this] { TryAgain(); });
    // The settings may be written on any thread, inside the store's lock:
    // the window hears of it on its own.
    QPointer<QWidget> window = m_frame.host.Window();
    VopaSet::setRefusalListener([this, window] {
        if (window)
            QMetaObject::invokeMethod(window, [this] { TellRefused(); }, Qt::QueuedConnection);
    });
}

UnwrittenSettings::~UnwrittenSettings()
{
    VopaSet::setRefusalListener({});
}

void UnwrittenSettings::TellRefused()
{
    if (!VopaSet::instance().hasUnwritten())
        return;
    m_tryAgain.start();
    // Closing says it in its own question; a notice still standing says it
    // already.
    if (m_bClosing || m_notice || !m_frame.host.Window()->isVisible())
        return;
    m_notice = Prompt::Notice(m_frame.host.Window(), Prompt::WarningIcon, Refusal(IDS_SETTINGS_NOT_WRITTEN));
}

void UnwrittenSettings::TryAgain()
{
    if (!VopaSet::instance().writeUnwritten())
        return;
    m_tryAgain.stop();
    // What the notice says no longer holds.
    if (m_notice)
        m_notice->close();
}

bool UnwrittenSettings::MayClose()
{
    TryAgain();
    VopaSet &settings = VopaSet::instance();
    if (!settings.hasUnwritten() || SessionEnd::IsEnding())
        return true;
    const QScopedValueRollback closing(m_bClosing, true);
    // Making room is the advice only where the disk is full.
    const bool full = settings.refusal() == ENOSPC || settings.refusal() == EDQUOT;
    return Prompt::AskBeforeLosing(m_frame.host.Window(),
                                   Refusal(full ? IDS_CLOSING_LOSES_SETTINGS : IDS_CLOSING_LOSES_SETTINGS_REFUSED))
        == Prompt::Yes;
}

QString UnwrittenSettings::Refusal(int textId) const
{
    VopaSet &settings = VopaSet::instance();
    const QString cause = FileFailure::Cause(settings.refusal(), settings.filePath());
    return LoadString(textId).arg(settings.filePath(), cause.isEmpty() ? QString() : QLatin1Char('\n') + cause);
}
