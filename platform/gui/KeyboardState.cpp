/*
 * KeyQuery sends both X requests when made, reads both replies at the first IsDown and keeps the
 * answer for later calls; a query whose replies were never read has them discarded as it goes.
 * IsTabKeyDown asks and reads at once, so it gains no overlap.
 */
#include "platform/gui/KeyboardState.h"

#include "platform/gui/DisplayConnection.h"

#include <cstdlib>

#include <xcb/xcb.h>

namespace KeyboardState {

KeyQuery::KeyQuery(uint32_t keysym)
    : m_connection(DisplayConnection::Xcb())
    , m_keysym(keysym)
{
    if (!m_connection)
        return;
    // Both requests go out now, in one write; their answers come back while
    // the program does other things.
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    m_firstKeycode = setup->min_keycode;
    m_keymapAsked = xcb_query_keymap(m_connection).sequence;
    // The count covers every keycode from the server's lowest to its highest: with 8 and 255, that
    // is 248 keycodes.
    m_mappingAsked = xcb_get_keyboard_mapping(m_connection, setup->min_keycode,
                                              uint8_t(setup->max_keycode - setup->min_keycode + 1))
                         .sequence;
    xcb_flush(m_connection);
}

KeyQuery::~KeyQuery()
{
    if (!m_connection || m_answered)
        return;
    xcb_discard_reply(m_connection, m_keymapAsked);
    xcb_discard_reply(m_connection, m_mappingAsked);
}

bool KeyQuery::IsDown()
{
    if (!m_answered)
        ReadAnswer();
    return m_down;
}

void KeyQuery::ReadAnswer()
{
    // Set before anything can fail, so a missing connection or a missing reply is never asked
    // again and the key counts as up.
    m_answered = true;
    if (!m_connection)
        return;
    xcb_get_keyboard_mapping_reply_t *mapping
        = xcb_get_keyboard_mapping_reply(m_connection, {m_mappingAsked}, nullptr);
    xcb_query_keymap_reply_t *keymap = xcb_query_keymap_reply(m_connection, {m_keymapAsked}, nullptr);
    if (mapping && keymap && mapping->keysyms_per_keycode > 0) {
        // Any key that carries the keysym in any of its columns.
        const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
        const int count = xcb_get_keyboard_mapping_keysyms_length(mapping);
        for (int i = 0; i < count && !m_down; ++i) {
            if (keysyms[i] != m_keysym)
                continue;
            // Keysyms come in rows of keysyms_per_keycode per keycode: with 4 per row and first
            // keycode 8, index 9 belongs to keycode 8 + 9 / 4 = 10.
            const int code = m_firstKeycode + i / mapping->keysyms_per_keycode;
            // The keymap holds one bit per keycode: keycode 23 is bit 7 of byte 2.
            m_down = code < 256 && (keymap->keys[code / 8] & (1 << (code % 8)));
        }
    }
    std::free(mapping);
    std::free(keymap);
}

bool IsTabKeyDown()
{
    return KeyQuery(kTab).IsDown();
}

} // namespace KeyboardState
