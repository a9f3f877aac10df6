#pragma once

#include "platform/net/IInetModule.h"

#include <QObject>

// The net module's entry: the object QPluginLoader hands the main program's
// loaders. Its transfers are CInetLoaders, the one loader of the programs.
class InetPlugin : public QObject, public IInetModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VOPA_INET_MODULE_IID)
    Q_INTERFACES(IInetModule)

public:
    std::unique_ptr<IInetTransfer> NewTransfer(int id) override;
};
