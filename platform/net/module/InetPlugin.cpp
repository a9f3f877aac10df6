/*
 * Every transfer the module is asked for is a CInetLoader given the caller's id.
 */
#include "platform/net/module/InetPlugin.h"

#include "platform/net/http/CInetLoader.h"

std::unique_ptr<IInetTransfer> InetPlugin::NewTransfer(int id)
{
    return std::make_unique<CInetLoader>(id);
}
