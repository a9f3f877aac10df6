#pragma once

#include <QtPlugin>

#include <memory>

class IInetTransfer;

// What the net module (vopanet.so, platform/net/module) hands the main
// program once it is loaded: its transfers, made on Qt Network. The module's
// plugin object implements it.
class IInetModule
{
public:
    virtual ~IInetModule() = default;

    // A transfer for the calling thread, numbered id in its notifications.
    virtual std::unique_ptr<IInetTransfer> NewTransfer(int id) = 0;
};

#define VOPA_INET_MODULE_IID "jp.qel.vopa.IInetModule/1"
Q_DECLARE_INTERFACE(IInetModule, VOPA_INET_MODULE_IID)
