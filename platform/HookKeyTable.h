#pragma once

#include "common/Messages.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// One hot key as the settings store it: 16 bytes, four little-endian 32-bit
// fields.
struct HOOKKEYDATA
{
    qint32 vk = -1;       // 'A'-'Z', '0'-'9', F1-F12 (0x70-0x7B), -1 none
    qint32 modifier = 0;  // 0 Ctrl+Shift, 1 Ctrl+Alt, 2 Alt
    qint32 command = 0;   // the station's menu command the key runs
    qint32 enabled = 1;
};

// The six hot keys of the capture station in their fixed order, read from
// the one settings store in both kinds of use: Setting/HookKeys2 of 96 bytes
// (six entries) or 80 bytes (five), else the older Setting/Hookkeys of 64
// bytes (four), else the built-in keys. Only the key and the modifier of a
// stored entry count; every entry carries the command of its place. The
// station, its hook program, its capture settings and the main program's
// options all read and write it here.
namespace HookKeyTable {

constexpr int kEntries = 6;
using Table = std::array<HOOKKEYDATA, kEntries>;

// The commands of the six places.
constexpr std::array<qint32, kEntries> kCommands = {32787, 33185, 32771, 33186, 33121, 32775};

Table Defaults();
// The table from the stored values (none when a value is missing).
Table FromStored(const std::optional<QByteArray> &hookKeys2, const std::optional<QByteArray> &hookKeys);
// LoadHookKeys: the table from the settings, and Setting/IMEControl.
Table LoadHookKeys(bool *imeControl = nullptr);
// The 96 bytes the settings dialogs write (command and enabled 0).
QByteArray Encode(const Table &table);

// The dialogs' key lists: "なし", A-Z, 0-9, F1-F12 (49 items), and the
// modifier lists: "Ctrl+Shift", "Ctrl+Alt", "Alt".
QStringList KeyItems();
QStringList ModifierItems();
// The key list's item of a key (0 for none or a key the list lacks), and
// the key of an item (-1 for none).
int KeyItemOfVirtualKey(int vk);
int VirtualKeyOfKeyItem(int item);

// "Ctrl+Shift+K", "Alt+F2"; empty for no key (-1, or 47).
QString KeyText(const HOOKKEYDATA &entry);

// The hot-key message the hook program posts for an entry's command, and the
// command a message stands for; 0 for none.
UINT MessageOfCommand(qint32 command);
qint32 CommandOfMessage(UINT message);
// Whether the message makes the foreground window the capture source.
bool MessageTakesCaptureSource(UINT message);

} // namespace HookKeyTable
