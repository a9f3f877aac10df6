#pragma once

#include "common/Messages.h"

// What a loader tells its owner. Both calls come on the owner's thread, from
// the loader's own event handling, never from inside CInetLoader::Load or
// CInetLoader::Stop.
class IInetLoader
{
public:
    virtual ~IInetLoader() = default;

    // A transfer has ended, well or not: statusCode is the HTTP status, 0
    // when no response arrived. A stopped transfer ends without this call.
    virtual void OnLoadComplete(int id, int statusCode) = 0;
    // Progress and completion as WM_COMMAND with MAKELONG(id, code) in
    // wParam: CInetLoader::kProgress when the whole-number percentage
    // changed, CInetLoader::kComplete right after OnLoadComplete.
    virtual void OnLoadNotify(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};
