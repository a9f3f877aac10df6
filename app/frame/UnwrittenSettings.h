#pragma once

#include "app/frame/FrameContext.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

// Settings the disk refused (a full home disk): the settings library keeps
// them, the window says so once, with why, and they are written as soon as
// the disk takes them again (tried every few seconds, and with every later
// write). The notice goes once they are written (at the next try, where a
// later write took them), so one stands at most. Closing the window while
// some are kept asks before they go.
class UnwrittenSettings
{
public:
    explicit UnwrittenSettings(const FrameContext &frame);
    ~UnwrittenSettings();
    UnwrittenSettings(const UnwrittenSettings &) = delete;
    UnwrittenSettings &operator=(const UnwrittenSettings &) = delete;

    // The window closes: true when every setting is written (tried once
    // more), or the user lets those the disk refused go, or the session
    // ends; false: the window stays.
    bool MayClose();

    // How often the kept settings are written again.
    static constexpr int kTryAgainMs = 3000;

private:
    void TellRefused();
    void TryAgain();
    // The file that refused and why.
    QString Refusal(int textId) const;

    FrameContext m_frame;
    QTimer m_tryAgain;
    // The notice that tells of them, while it stands.
    QPointer<QDialog> m_notice;
    bool m_bClosing = false;
};
