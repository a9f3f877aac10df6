#pragma once

// The few Windows value types that the stored formats and the message
// protocols of the programs are built on. They keep their Windows widths, so
// that files and settings written by one build read the same in another.

#include <cstdint>

using BOOL = int;
using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;
using COLORREF = std::uint32_t; // 0x00BBGGRR

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// The Windows path limit, kept where the programs count against it.
inline constexpr int MAX_PATH = 260;

constexpr COLORREF RGB(int r, int g, int b)
{
    return COLORREF(r & 0xff) | (COLORREF(g & 0xff) << 8) | (COLORREF(b & 0xff) << 16);
}
constexpr int GetRValue(COLORREF c) { return int(c & 0xff); }
constexpr int GetGValue(COLORREF c) { return int((c >> 8) & 0xff); }
constexpr int GetBValue(COLORREF c) { return int((c >> 16) & 0xff); }

// 100-nanosecond intervals since 1601-01-01, split as Windows stores it.
struct FILETIME
{
    DWORD dwLowDateTime = 0;
    DWORD dwHighDateTime = 0;

    static constexpr FILETIME fromValue(std::uint64_t v)
    {
        return FILETIME{DWORD(v & 0xffffffffu), DWORD(v >> 32)};
    }
    constexpr std::uint64_t value() const
    {
        return (std::uint64_t(dwHighDateTime) << 32) | dwLowDateTime;
    }
    friend constexpr bool operator==(const FILETIME &a, const FILETIME &b) = default;
};
