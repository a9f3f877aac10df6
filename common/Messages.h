#pragma once

// The private window messages of the five programs. A number keeps its value
// on both sides: inside one program it travels as a posted event, between
// programs as a message to an endpoint (platform/ipc).

#include "common/WinTypes.h"

#include <cstdint>

using WPARAM = std::uint64_t;
using LPARAM = std::int64_t;
using LRESULT = std::int64_t;

// Window messages the programs use with their Windows numbers.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_COPYDATA = 0x004A;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr WPARAM SC_CLOSE = 0xF060;

// Main program <-> Dadided, the second start and outside tools.
inline constexpr UINT WM_VOPA_CAPTUREREADY = 0x402;   // Dadided: captured data ready, or the box chosen
inline constexpr UINT WM_VOPA_SHOWMODE = 0x403;       // start mode / show command
inline constexpr UINT WM_VOPA_DADIDEDEXIT = 0x404;    // to Dadided: end (wParam 1 also quits)
inline constexpr UINT WM_VOPA_RELOADHOTKEYS = 0x405;  // to Dadided: read the hot-key table again
inline constexpr UINT WM_VOPA_TAGSRELOAD = 0x406;     // from the tag program
inline constexpr UINT WM_VOPA_DROPWINDOW = 0x40A;     // to Dadided: drop-window control (code, value)
inline constexpr UINT WM_VOPA_DROPDATA = 0x40B;       // to Dadided: dropped data waits in the drop blocks
inline constexpr UINT WM_VOPA_QUERYFOREGROUND = 0x40C; // Dadided, in-process (lParam is an address)
inline constexpr UINT WM_VOPA_CAPTURE = 0x411;        // Dadided, in-process: capture the selection
inline constexpr UINT WM_VOPA_NOTICEUPDATE = 0x412;   // to an open notice: 1 closes, else read again
inline constexpr UINT WM_VOPA_SENDCOPYKEYS = 0x413;   // Dadided, in-process
inline constexpr UINT WM_VOPA_CAPTUREIMAGE = 0x418;   // Dadided, in-process
inline constexpr UINT WM_VOPA_RECENTCHANGED = 0x41A;  // from Dadided after a text capture
inline constexpr UINT WM_VOPA_READPENDINGMHT = 0x41C; // in-process
inline constexpr UINT WM_VOPA_ASKSAVEFORMAT = 0x41E;  // to Dadided: HTML or text for the next drop
inline constexpr UINT WM_VOPA_OPENOPTIONS = 0x420;    // from Dadided: options on the capture page
inline constexpr UINT WM_VOPA_IMAGERECEIVED = 0x428;  // to Dadided: the clipping tool's image
inline constexpr UINT WM_VOPA_RELOADCHARSET = 0x42B;  // to Dadided: read the default charset again
inline constexpr UINT WM_VOPA_DOCKFRAME = 0x432;      // in-process
inline constexpr UINT WM_VOPA_PLAYDROPSOUND = 0x43D;  // in-process
inline constexpr UINT WM_VOPA_RELOADPAPER = 0x43E;    // in-process
inline constexpr UINT WM_VOPA_SHELLOPEN = 0x448;      // in-process
inline constexpr UINT WM_VOPA_DEFERREDACTION = 0x44A; // in-process (lParam is an address)
inline constexpr UINT WM_VOPA_BLANKBROWSER = 0x44B;
inline constexpr UINT WM_VOPA_ADDONRELOAD = 0x44C; // from the add-on manager
inline constexpr UINT WM_VOPA_PRINTCOMMAND = 0x464; // to Qorbin: 0 set-up, 1 preview, 2 print, 10 presence
inline constexpr UINT WM_VOPA_LABELDIALOG = 0x46C;
inline constexpr UINT WM_VOPA_TAGSHOW = 0x46E;       // to the tag program
inline constexpr UINT WM_VOPA_TAGCHANGED = 0x470;    // both ways with the tag program
inline constexpr UINT WM_VOPA_TAGSRESET = 0x472;     // from the tag program
inline constexpr UINT WM_VOPA_TAGBOOKMARK = 0x473;   // to the tag program: a new bookmark
inline constexpr UINT WM_VOPA_TAGACTIVATE = 0x474;   // to the tag program: 1 active, 0 inactive
inline constexpr UINT WM_VOPA_UPDATEACTIVATE = 0x475; // to Rennow: 1 active, 0 inactive
inline constexpr UINT WM_VOPA_CONVACTIVATE = 0x476;  // to Marlisk: 1 active, 0 inactive
inline constexpr UINT WM_VOPA_QUERYVERSION = 0x4F0; // to the main window: answers kVopaVersion
inline constexpr UINT WM_VOPA_CONVLIST = 0x477;      // to Marlisk: a new list (wParam: 1 relative, 0 zone; lParam 1: read it)
inline constexpr UINT WM_VOPA_CONVLANGUAGE = 0x478;  // to Marlisk: the language changed, restart
inline constexpr UINT WM_VOPA_FOLDERCHANGED = 0x500; // in-process
inline constexpr UINT WM_VOPA_LOADER1DONE = 0x52D;   // in-process
inline constexpr UINT WM_VOPA_LOADER2DONE = 0x52E;   // in-process
inline constexpr UINT WM_VOPA_CLEARLINKS = 0x52F;    // in-process, to the editor
inline constexpr UINT WM_VOPA_RESCANLINKS = 0x530;   // in-process, to the editor
inline constexpr UINT WM_VOPA_EDITRESET = 0x531;     // in-process, to the editor
inline constexpr UINT WM_VOPA_SAVEDONE = 0x532;      // in-process: the pause's save on its worker ended
inline constexpr UINT WM_VOPA_CONVMESSAGE = 0x5F5;

// Dadided <-> the hook program.
inline constexpr UINT WM_VOPA_HOTKEY1 = 0x1301; // to WM_VOPA_HOTKEY6 (0x1306): a hot key was pressed
inline constexpr UINT WM_VOPA_HOTKEY6 = 0x1306;
inline constexpr UINT WM_VOPA_HOOKERWINDOW = 0x1308; // wParam: the hook program's window
// Commands to the hook program (WM_COMMAND wParam).
inline constexpr WPARAM ID_HOOKER_REGISTER = 0x1307; // lParam: the station window
inline constexpr WPARAM ID_HOOKER_STOP = 0x1309;
inline constexpr WPARAM ID_HOOKER_RELOADKEYS = 0x130A;

// The version the programs of one build answer each other
// (WM_VOPA_QUERYVERSION): where the Windows programs compared file sizes.
inline constexpr LRESULT kVopaVersion = 2970;

// The orders of WM_VOPA_PRINTCOMMAND and the presence test's answer.
inline constexpr WPARAM PRINT_ORDER_SETUP = 0;
inline constexpr WPARAM PRINT_ORDER_PREVIEW = 1;
inline constexpr WPARAM PRINT_ORDER_PRINT = 2;
inline constexpr WPARAM PRINT_ORDER_PRESENCE = 10;
inline constexpr LRESULT PRINT_PRESENT = 101;

// Commands Qorbin posts back to its caller as WM_COMMAND.
inline constexpr WPARAM ID_PRINT_SETUPDONE = 20;
inline constexpr WPARAM ID_PRINT_STARTED = 0x1000F;
// Sent, not posted, after ID_PRINT_STARTED when the print system did not take
// the job (or its PDF file could not be written): the data is the message for
// the user, and a caller that tells it answers 1; else the tool tells it.
inline constexpr WPARAM ID_PRINT_FAILED = 21;

// Show commands (the lParam of WM_VOPA_SHOWMODE and the start-up show state).
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;
