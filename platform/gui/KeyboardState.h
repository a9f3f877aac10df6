#pragma once

#include <cstdint>

struct xcb_connection_t;

// Whether a key is held down, asked of the X server (the programs run on
// X11 where a display exists). Without X11 no key counts as held.
namespace KeyboardState {

// A key's state asked of the server when made, its answer read when first
// wanted: the round trip overlaps whatever the program does between the two.
// The answer is the key's state at the time of asking.
class KeyQuery
{
public:
    explicit KeyQuery(uint32_t keysym);
    ~KeyQuery();

    KeyQuery(const KeyQuery &) = delete;
    KeyQuery &operator=(const KeyQuery &) = delete;

    bool IsDown();

private:
    void ReadAnswer();

    xcb_connection_t *m_connection = nullptr;
    uint32_t m_keysym = 0;
    int m_firstKeycode = 0;
    unsigned int m_keymapAsked = 0;  // the keys' state
    unsigned int m_mappingAsked = 0; // the keyboard map, asked in the same breath
    bool m_answered = false;
    bool m_down = false;
};

constexpr uint32_t kSpace = 0x0020; // XK_space
constexpr uint32_t kTab = 0xff09;   // XK_Tab

// Whether Tab is held at this moment.
bool IsTabKeyDown();

} // namespace KeyboardState
