#include "platform/gui/KeyboardState.h"

#include "platform/gui/DisplayConnection.h"

#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {

constexpr xcb_keysym_t kSpace = 0x0020; // XK_space
constexpr xcb_keysym_t kTab = 0xff09;   // XK_Tab

bool isKeyDown(xcb_keysym_t keysym)
{
    xcb_connection_t *connection = DisplayConnection::Xcb();
    if (!connection)
        return false;
    // Asked first: the keys' state comes back with the keyboard map's answer,
    // in one round trip to the server instead of two.
    const xcb_query_keymap_cookie_t keymapAsked = xcb_query_keymap(connection);
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(connection);
    xcb_keycode_t *codes = symbols ? xcb_key_symbols_get_keycode(symbols, keysym) : nullptr;
    if (symbols)
        xcb_key_symbols_free(symbols);
    if (!codes) {
        xcb_discard_reply(connection, keymapAsked.sequence);
        return false;
    }
    bool down = false;
    if (xcb_query_keymap_reply_t *keymap = xcb_query_keymap_reply(connection, keymapAsked, nullptr)) {
        for (const xcb_keycode_t *code = codes; *code != XCB_NO_SYMBOL; ++code)
            down = down || (keymap->keys[*code / 8] & (1 << (*code % 8)));
        std::free(keymap);
    }
    std::free(codes);
    return down;
}

} // namespace

bool KeyboardState::IsSpaceKeyDown()
{
    return isKeyDown(kSpace);
}

bool KeyboardState::IsTabKeyDown()
{
    return isKeyDown(kTab);
}
