#pragma once

#include "common/WinTypes.h"

#include <QString>

#include <cstdint>

// The registry calls of the settings library. They are served from the same
// store as the profile calls: the key HKEY_CURRENT_USER\Software\Qel\Vopa is
// the store's root and each key below it is the section of the same path
// ("...\Vopa\Tray\3" is section "Tray\3"). Other keys do not exist here.

using LONG = std::int32_t;
using HKEY = std::uintptr_t;
using REGSAM = DWORD;

inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr LONG ERROR_NO_MORE_ITEMS = 259;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;

inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// What the callers pass in place of a key handle: the handle and the key's
// full name, "HKEY_CURRENT_USER\" followed by the key path.
struct VOPAREGKEY
{
    HKEY hKey = 0;
    QString name;
};

// The full name of a key as the callers write it into VOPAREGKEY::name.
QString RegKeyFullName(HKEY root, const QString &subKey);

LONG __RegOpenKeyEx(HKEY root, const QString &subKey, DWORD options, REGSAM access, HKEY *result);
LONG __RegCreateKeyEx(HKEY root, const QString &subKey, DWORD reserved, const QString &cls, DWORD options,
                      REGSAM access, void *security, HKEY *result);
// Windows semantics: with data null only the size is reported; a string
// comes back as UTF-16 with its terminator; ERROR_MORE_DATA when *size is
// too small.
LONG __RegQueryValueEx(const VOPAREGKEY *key, const QString &name, DWORD *reserved, DWORD *type, BYTE *data,
                       DWORD *size);
LONG __RegSetValueEx(const VOPAREGKEY *key, const QString &name, DWORD reserved, DWORD type, const BYTE *data,
                     DWORD size);
LONG __RegEnumValue(const VOPAREGKEY *key, DWORD index, QString &name, DWORD *type);
LONG __RegEnumKeyEx(const VOPAREGKEY *key, DWORD index, QString &name);
LONG __RegQueryString(const VOPAREGKEY *key, const QString &name, QString &out);
LONG __RegQueryDWord(const VOPAREGKEY *key, const QString &name, DWORD &out);
LONG __RegQueryInfoKey(const VOPAREGKEY *key, DWORD *subKeys, DWORD *values);
LONG __RegDeleteValue(const VOPAREGKEY *key, const QString &name);
// Deletes a key that has no keys below it, as Windows does.
LONG __RegDeleteKey(const VOPAREGKEY *key, const QString &subKey);
LONG __RegCloseKey(const VOPAREGKEY *key);
