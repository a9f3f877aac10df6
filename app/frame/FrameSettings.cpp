/*
 * Reads the frame's options from the Option and Window\Attach sections into a fresh FrameSettings,
 * each call naming a value equal to the struct's own initial one. IncTitle, TopMost, AttachShown,
 * LinkBoxMode and DateView are not read here and keep the struct's initial values.
 */
#include "app/frame/FrameSettings.h"

#include "platform/VopaSet.h"

FrameSettings FrameSettings::Load()
{
    const QString option = QStringLiteral("Option");
    FrameSettings settings;
    settings.m_bF4Old = __GetProfileInt(option, QStringLiteral("F4OLD"), 1);
    settings.m_nAttachAline = __GetProfileInt(QStringLiteral("Window\\Attach"), QStringLiteral("Aline"), 1);
    // Any stored side other than 1 or 3 is read as 1, the right: a stored 0 or 2 gives 1.
    if (settings.m_nAttachAline != 1 && settings.m_nAttachAline != 3)
        settings.m_nAttachAline = 1;
    settings.m_bAddCheck = __GetProfileInt(option, QStringLiteral("AddCheck"), 0);
    settings.m_bStatusBar = __GetProfileInt(option, QStringLiteral("StatusBar"), 0);
    settings.m_bEditLink = __GetProfileInt(option, QStringLiteral("EditLink"), 0);
    settings.m_bNoBaseCharsetQuestion = __GetProfileInt(option, QStringLiteral("BASECHARSET_NOTEQUAL_NOMESSAGE"), 0);
    settings.m_bNoHtmlMhtQuestion = __GetProfileInt(option, QStringLiteral("HTMLMHT_NOTEQUAL_NOMESSAGE"), 0);
    settings.m_bNoReloadQuestion = __GetProfileInt(option, QStringLiteral("CHARSET_RELOAD_NOMESSAGE"), 0);
    settings.m_bDisplayCharset = __GetProfileInt(option, QStringLiteral("DisplayCharsetToTitleBar"), 0);
    return settings;
}
