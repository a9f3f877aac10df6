#pragma once

#include "common/Messages.h"

#include <QByteArray>

#include <functional>

struct DadidedCommandLine;

// The capture work of the station window: the clipboard capture, saving
// pages and text into the target box, drops, the fixed phrases and the free
// text. It enters through the station's commands and messages; the station
// owns one and hands it the capture source, the chosen box and the box
// list through itself.
class CaptureSequence
{
public:
    virtual ~CaptureSequence() = default;

    // A one-shot capture process starts its capture (mode, image address,
    // browser-log folder as the command line gives them).
    virtual void StartOneShot(const DadidedCommandLine &command) = 0;
    // Commands 32771 and 33121 (capture the selection, as a page or as
    // text), 33185 (fixed phrases) and 32775 (free text).
    virtual void OnCommand(int command) = 0;
    // Runs the command of a hot key once its key is let go: while it is
    // held, the hook program's grab takes every key, the copy keys typed
    // and a menu's keys alike.
    virtual void AfterHotKey(std::function<void()> command) = 0;
    // The capture messages: WM_VOPA_CAPTUREREADY, WM_VOPA_CAPTURE,
    // WM_VOPA_SENDCOPYKEYS, WM_VOPA_CAPTUREIMAGE, WM_VOPA_IMAGERECEIVED,
    // WM_VOPA_RELOADCHARSET, WM_VOPA_DROPDATA with data and WM_COPYDATA.
    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam, const QByteArray &data) = 0;
};
