#pragma once

#include "common/WinTypes.h"

// The main program's command numbers, one name each. Menus, keys, tool
// boxes, buttons and messages name a command by its number; what it does
// is its entry in the frame's command table (platform/gui/CommandTable).
enum CommandId : UINT {
    // The paper menu
    ID_RECENT_FIRST = 33085, // 最近使った紙: nine entries
    ID_RECENT_LAST = 33093,
    ID_RENAME = 33340,

    // The paper list and boxes
    ID_UP_ONE_LEVEL = 33378,
    ID_SCHEDULE_TERM = 33403,
    ID_REPAIR_BOX = 33405,

    // The open paper's view (編集方法)
    ID_VIEW_MODE_VIEW = 33259,     // 見る
    ID_VIEW_MODE_PROCESS = 33349,  // 加工する
    ID_VIEW_MODE_SOURCE = 33347,   // 原文
    ID_VIEW_MODE_NEXT = 33350,     // F5
    ID_VIEW_MODE_PREVIOUS = 33379, // Shift+F5

    // Find and replace
    ID_EDIT_REPLACE = 32779,       // 置き換え... (Ctrl+H)
    ID_EDIT_FIND_PREVIOUS = 33000, // 上を探す (Shift+F3)
    ID_EDIT_FIND_NEXT = 33001,     // 下を探す (F3)
    ID_EDIT_FIND = 33003,          // 探す... (Ctrl+F)

    // The text editor
    ID_EDIT_CLEAR = 57632,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_SELECT_ALL = 57642,
    ID_EDIT_UNDO = 57643,
    ID_EDIT_REDO = 57644,
    ID_SELECT_HEADING = 33177,
    ID_MARKER = 33263, // yellow marker
    ID_INSERT_DATE = 33384,

    // Editing a page in the browser
    ID_FONT_LARGER = 33352,
    ID_FONT_SMALLER = 33353,
    ID_FONT_COLOR = 33354,
    ID_BOLD = 33355,
    ID_ALIGN_CENTER = 33356,
    ID_ALIGN_RIGHT = 33357,
    ID_ALIGN_LEFT = 33358,
    ID_MARKER_ERASE = 33373,
    ID_INSERT_PICTURE = 33376,
    ID_PAGE_BACKGROUND = 33381,
    ID_MARKER_PINK = 33399,
    ID_MARKER_BLUE = 33400,
    ID_INSERT_TABLE = 33460,
    ID_INSERT_LIST = 33461,

    // Other
    ID_BACKUP_BROWSER = 33097,
};
