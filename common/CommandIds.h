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
    ID_PAGE_IMAGES = 30000,        // このページの画像を見る (the list's own menu)
    ID_RELATIVE_IMAGE_PATHS = 30001, // 画像を相対パスに切り替える (the list's own menu)
    ID_BOX_FORMAT = 32858,         // 箱の書式...
    ID_THROW_BOX = 32989,          // 箱を捨てる
    ID_OPEN_BOX_FOLDER = 32993,    // フォルダを開く
    ID_PAPER_INDEX_LIST = 33002,
    ID_MOVE_TO_OTHER = 33070,      // 他へ移す... (Ctrl+M)
    ID_OPEN_NEWEST = 33117,        // 最新の紙を開く
    ID_INTERFACE_COLOURS = 33131,  // 色彩の変更...
    ID_PRINT = 33163,
    ID_EMPTY_TRASH = 33175,        // ゴミ箱を空にする
    ID_OPEN_SELECTED = 33258,      // 開く (the list's own menu)
    ID_LABEL_FIRST = 33271,        // the label menu: label i is 33271 + i
    ID_LABEL_ITEMS = 33280,        // 重要度の項目...
    ID_DELETE_SUBFOLDER = 33310,
    ID_RENAME_SUBFOLDER = 33312,
    ID_TAKE_INTO_BOX = 33333,      // この箱に取り込む
    ID_OPEN_SUBFOLDER = 33339,     // フォルダを開く (an ancestor row)
    ID_FOLDER_AS_BOX = 33342,      // このフォルダを箱にする (the list's own menu)
    ID_PASTE_HERE = 33346,         // ここに貼り付け
    ID_UP_ONE_LEVEL = 33378,
    ID_USE_AS_SCHEDULE = 33402,    // 予定表として使う
    ID_SCHEDULE_TERM = 33403,
    ID_REPAIR_BOX = 33405,
    ID_MAKE_SUB_BOX = 33464,       // 小箱にする
    ID_DATE_VIEW = 33465,
    ID_RECENT_TODAY = 33475,       // 最近: 今日, すべて, 昨日, 2日前 (33475..33478)
    ID_RECENT_ALL = 33476,
    ID_RECENT_YESTERDAY = 33477,
    ID_RECENT_TWO_DAYS = 33478,
    ID_LABEL_FILTER_ALL = 61295,   // the label filter: label n is 61296 + n
    ID_LABEL_FILTER_FIRST = 61296,
    ID_LIST_MENU_CHOICE = 4096,    // a box menu item was chosen (to the tab strip)

    // The open paper's view (編集方法)
    ID_VIEW_MODE_VIEW = 33259,     // 見る
    ID_VIEW_MODE_PROCESS = 33349,  // 加工する
    ID_VIEW_MODE_SOURCE = 33347,   // 原文
    ID_VIEW_MODE_NEXT = 33350,     // F5
    ID_VIEW_MODE_PREVIOUS = 33379, // Shift+F5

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
