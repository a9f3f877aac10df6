#pragma once

#include "common/WinTypes.h"

// The main program's command numbers, one name each. Menus, keys, tool
// boxes, buttons and messages name a command by its number; what it does
// is its entry in the frame's command table (platform/gui/CommandTable).
enum CommandId : UINT {
    // The paper menu (紙)
    ID_NEW_PAPER = 32787,
    ID_CLEAR_PAPER_VIEW = 32987, // posted when a paper cannot be shown
    ID_OPEN_FILE = 33258,
    ID_OPEN_INTO_BOX = 33414,
    ID_RECENT_FIRST = 33085, // 最近使った紙: nine entries
    ID_RECENT_LAST = 33093,
    ID_ADD_RECENT = 33095,
    ID_DELETE_RECENT_HISTORY = 33450,
    ID_SORT_TITLE = 32847, // 並べ方
    ID_SORT_FREE = 32848,
    ID_SORT_DATE = 32849,
    ID_SORT_CYCLE = 33251,
    ID_MOVE_PAPER = 33070,
    ID_RENAME = 33340,
    ID_WRITE_PROTECT = 32851,
    ID_TRASH_PAPER = 32812,
    ID_DELETE_BOX_PAPERS = 33118,
    ID_PASTE_FILES = 33346,
    ID_OPEN_WITH_SHELL = 33298,
    ID_PRINT = 33163,
    ID_PRINT_PREVIEW = 33447,

    // The paper number's menu
    ID_NEXT_PAPER = 32781,
    ID_PREVIOUS_PAPER = 32793,
    ID_GO_TO_START = 33059,
    ID_GO_TO_END = 33060,
    ID_GO_TO_LINE = 33061,
    ID_FOCUS_SWITCH = 33135,
    ID_PAPER_INDEX = 33002, // the paper index popup over the address strip

    // The paper list and boxes (箱)
    ID_NEXT_BOX = 5000,
    ID_PREVIOUS_BOX = 33068,
    ID_NEW_BOX = 32988,
    ID_REMOVE_BOX = 32989,
    ID_BOX_FORMAT = 32858,
    ID_OPEN_FOLDER = 32993,
    ID_NEW_SUB_BOX = 33325,
    ID_EMPTY_TRASH = 33175,
    ID_SCHEDULE_BOX = 33402,
    ID_NEWEST_PAPER = 33117,

    // The paper list's, tabs' and strip's own menus
    ID_PAGE_IMAGES = 30000,        // このページの画像を見る (the list's own menu)
    ID_RELATIVE_IMAGE_PATHS = 30001, // 画像を相対パスに切り替える (the list's own menu)
    ID_DELETE_SUBFOLDER = 33310,
    ID_RENAME_SUBFOLDER = 33312,
    ID_TAKE_INTO_BOX = 33333,      // この箱に取り込む
    ID_OPEN_SUBFOLDER = 33339,     // フォルダを開く (an ancestor row)
    ID_FOLDER_AS_BOX = 33342,      // このフォルダを箱にする (the list's own menu)
    ID_BOX_UP = 33336,
    ID_BOX_DOWN = 33337,
    ID_UP_ONE_LEVEL = 33378,
    ID_SCHEDULE_TERM = 33403,
    ID_REPAIR_BOX = 33405,
    ID_DATE_VIEW = 33465,
    ID_LABEL_FILTER_FIRST = 61295, // all papers, then label 0 .. 6
    ID_LABEL_FILTER_LAST = 61302,
    ID_MAKE_SUB_BOX = 33464,       // 小箱にする
    ID_RECENT_TODAY = 33475,       // 最近: 今日, すべて, 昨日, 2日前 (33475..33478)
    ID_RECENT_ALL = 33476,
    ID_RECENT_YESTERDAY = 33477,
    ID_RECENT_TWO_DAYS = 33478,
    ID_LIST_MENU_CHOICE = 4096,    // a box menu item was chosen (to the tab strip)

    // The open paper's view (編集方法)
    ID_VIEW_MODE_VIEW = 33259,     // 見る
    ID_VIEW_MODE_PROCESS = 33349,  // 加工する
    ID_VIEW_MODE_SOURCE = 33347,   // 原文
    ID_VIEW_MODE_NEXT = 33350,     // F5
    ID_VIEW_MODE_PREVIOUS = 33379, // Shift+F5

    // The search menu (探)
    ID_FIND = 33003,
    ID_REPLACE = 32779,
    ID_DELETE_FIND_HISTORY = 33411,
    ID_DELETE_REPLACE_HISTORY = 33412,
    ID_PAPER_BEFORE = 33306,
    ID_EDIT_FIND_PREVIOUS = 33000, // 上を探す (Shift+F3)
    ID_EDIT_FIND_NEXT = 33001,     // 下を探す (F3)

    // The edit menu (編): labels and tags of the open paper
    ID_ADD_TAG = 33261,
    ID_LABEL_MENU = 33284,
    ID_LABEL_FIRST = 33271, // 普通 and the labels of the label menu
    ID_LABEL_LAST = 33278,
    ID_LABEL_DIALOG = 33280,
    ID_CHARACTER_INFO = 33260,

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
    ID_REFORM = 33195,
    ID_SCROLL_UP = 33036,    // three lines
    ID_SCROLL_DOWN = 33038,
    ID_WORD_FORWARD = 33215,
    ID_WORD_BACK = 33216,
    ID_OPEN_URL = 33197,     // アドレスを開く / メールを書く

    // Files dropped on the text editor (the drop menus' choices)
    ID_DROP_OPEN = 33320,
    ID_DROP_PASTE = 33321,
    ID_DROP_JOIN = 33322,
    ID_DROP_CANCEL = 33323,
    ID_DROP_LINK = 33467,
    ID_DROP_TITLE = 33479,

    // The attachment strip's menu
    ID_ATTACH_REMOVE = 61303,
    ID_ATTACH_OPEN = 61304,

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
    ID_INSERT_LIST = 33461, // 簡易リンク作成: a link around the selection
    ID_ITALIC = 33387,
    ID_UNDERLINE = 33388,
    ID_OUTDENT = 33395,
    ID_INDENT = 33396,

    // Character codes of the open paper (紙): 文字コード変換 and 文字コード指定再読込
    ID_CONVERT_SHIFT_JIS = 33510,
    ID_CONVERT_UTF8 = 33514,
    ID_CONVERT_EUC_JP = 33515,
    ID_CONVERT_WESTERN = 33519,
    ID_CONVERT_GB2312 = 33521,
    ID_CONVERT_BIG5 = 33523,
    ID_CONVERT_EUC_KR = 33525,
    ID_CONVERT_JOHAB = 33527,
    ID_CONVERT_DOS874 = 33529,
    ID_CONVERT_AUTODETECT = 33532,
    ID_RELOAD_SHIFT_JIS = 33545,
    ID_RELOAD_EUC_JP = 33546,
    ID_RELOAD_UTF8 = 33547,
    ID_RELOAD_WESTERN = 33548,
    ID_RELOAD_GB2312 = 33549,
    ID_RELOAD_BIG5 = 33550,
    ID_RELOAD_EUC_KR = 33551,
    ID_RELOAD_JOHAB = 33552,
    ID_RELOAD_DOS874 = 33553,
    ID_RELOAD_AUTODETECT = 33554,

    // The other menu (他) and the window
    ID_BACKUP_BROWSER = 33097,
    ID_TOGGLE_LIST = 33128,
    ID_STATUS_BAR = 33463,
    ID_ATTACH_RIGHT = 33469,
    ID_ATTACH_BOTTOM = 33472,
    ID_CONVERT_SELECTED = 33409,
    ID_CONVERT_BOX = 33410,
    ID_INTERFACE_COLORS = 33131,
    ID_CAPTURE_OPTIONS = 33335,
    ID_DATE_OPTIONS = 33385,
    ID_OPTIONS = 33176,
    ID_RESET_PLACEMENT = 33109,
    ID_TOPMOST = 33056,       // once the system menu's
    ID_SHOW_MENU_ROW = 115,   // once the system menu's: the command-button strip
    ID_RESET_LAYOUT = 33057,  // once the system menu's

    // The outside links (the others keep their numbers in panes/OutsideCommands.h)
    ID_LINK_LIST = 33590, // the link list in the paper list's place, or back
};
