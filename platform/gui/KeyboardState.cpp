#include "platform/gui/KeyboardState.h"

#include "platform/gui/DisplayConnection.h"

#include <cstdlib>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace KeyboardState {

KeyQuery::KeyQuery(uint32_t keysym)
    : m_connection(DisplayConnection::Xcb())
    , m_keysym(keysym)
{
    if (!m_connection)
        return;
    // Both requests go out now, in one write; their answers come back while
    // the program does other things.
    m_keymapAsked = xcb_query_keymap(m_connection).sequence;
    m_symbols = xcb_key_symbols_alloc(m_connection);
    xcb_flush(m_connection);
}

KeyQuery::~KeyQuery()
{
    if (m_connection && !m_answered)
        xcb_discard_reply(m_connection, m_keymapAsked);
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
}

bool KeyQuery::IsDown()
{
    if (!m_answered)
        ReadAnswer();
    return m_down;
}

void KeyQuery::ReadAnswer()
{
    m_answered = true;
    if (!m_connection)
        return;
    xcb_keycode_t *codes = m_symbols ? xcb_key_symbols_get_keycode(m_symbols, m_keysym) : nullptr;
    if (!codes) {
        xcb_discard_reply(m_connection, m_keymapAsked);
        return;
    }
    if (xcb_query_keymap_reply_t *keymap = xcb_query_keymap_reply(m_connection, {m_keymapAsked}, nullptr)) {
        for (const xcb_keycode_t *code = codes; *code != XCB_NO_SYMBOL; ++code)
            m_down = m_down || (keymap->keys[*code / 8] & (1 << (*code % 8)));
        std::free(keymap);
    }
    std::free(codes);
}

bool IsSpaceKeyDown()
{
    return KeyQuery(kSpace).IsDown();
}

bool IsTabKeyDown()
{
    return KeyQuery(kTab).IsDown();
}

} // namespace KeyboardState
