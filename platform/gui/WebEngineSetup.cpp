#include "platform/gui/WebEngineSetup.h"

#include <QByteArray>
#include <QtGlobal>

#include <unistd.h>

void PrepareWebEngine()
{
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}
