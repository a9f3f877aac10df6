/*
 * Builds the six-entry hook-key table from the stored Hookkeys2 or older Hookkeys blob laid over
 * the defaults, encodes it back into the 96-byte form, and maps between key-list items, virtual
 * keys, shown key text and hotkey messages with their commands. FromStored does the work, and
 * LoadHookKeys only feeds it the two settings values. Every entry's command and enabled flag come
 * from kCommands and 1, never from stored bytes.
 */
#include "platform/HookKeyTable.h"

#include "platform/VopaSet.h"

#include <QtEndian>

namespace {

// Each stored entry spans 16 bytes; only the first eight, vk then modifier as little-endian 32-bit
// values, are read or written.
constexpr int kEntrySize = 16;
constexpr qsizetype kSixEntries = 96;
constexpr qsizetype kFiveEntries = 80;
constexpr qsizetype kFourEntries = 64;

const QString kSetting = QStringLiteral("Setting");

struct KeyDefault
{
    qint32 vk;
    qint32 modifier;
};
constexpr std::array<KeyDefault, HookKeyTable::kEntries> kDefaults = {{
    {'K', 0}, {'1', 2}, {'G', 0}, {'J', 0}, {'T', 0}, {'2', 2},
}};

// Items of the key lists: 0 none, 1-26 A-Z, 27-36 0-9, 37-48 F1-F12.
constexpr int kLetters = 1;
constexpr int kDigits = 27;
constexpr int kFunctionKeys = 37;
constexpr int kKeyItems = 49;

// Message n (WM_VOPA_HOTKEY1 + n) runs command kMessageCommands[n].
constexpr std::array<qint32, 6> kMessageCommands = {33121, 32771, 32787, 33186, 33185, 32775};
constexpr std::array<bool, 6> kTakesSource = {true, true, false, false, true, true};

// The stored entries over the table: whole fields only.
void overlay(HookKeyTable::Table &table, const QByteArray &bytes)
{
    for (int i = 0; i < HookKeyTable::kEntries; ++i) {
        // A short blob leaves trailing fields at their defaults: with 20 bytes, entry 1 starts at
        // 16, so its vk is read (20 >= 20) but not its modifier (that needs 24).
        const qsizetype at = qsizetype(i) * kEntrySize;
        if (bytes.size() >= at + 4)
            table[size_t(i)].vk = qFromLittleEndian<qint32>(bytes.constData() + at);
        if (bytes.size() >= at + 8)
            table[size_t(i)].modifier = qFromLittleEndian<qint32>(bytes.constData() + at + 4);
    }
}

} // namespace

namespace HookKeyTable {

Table Defaults()
{
    Table table;
    for (int i = 0; i < kEntries; ++i) {
        table[size_t(i)].vk = kDefaults[size_t(i)].vk;
        table[size_t(i)].modifier = kDefaults[size_t(i)].modifier;
        table[size_t(i)].command = kCommands[size_t(i)];
        table[size_t(i)].enabled = 1;
    }
    return table;
}

Table FromStored(const std::optional<QByteArray> &hookKeys2, const std::optional<QByteArray> &hookKeys)
{
    Table table = Defaults();
    // Hookkeys2 is used only when present and at most 96 bytes; a longer one falls through to the
    // Hookkeys branch. At 80 bytes or fewer it holds no sixth entry, so that entry gets '2' with
    // modifier 2.
    if (hookKeys2 && hookKeys2->size() <= kSixEntries) {
        overlay(table, *hookKeys2);
        if (hookKeys2->size() <= kFiveEntries)
            table[5].vk = '2', table[5].modifier = 2;
    } else if (hookKeys && hookKeys->size() <= kFourEntries) {
        overlay(table, *hookKeys);
        table[4].vk = 'T', table[4].modifier = 0;
        table[5].vk = '2', table[5].modifier = 2;
    }
    for (int i = 0; i < kEntries; ++i) {
        table[size_t(i)].command = kCommands[size_t(i)];
        table[size_t(i)].enabled = 1;
    }
    return table;
}

Table LoadHookKeys(bool *imeControl)
{
    VopaSet &settings = VopaSet::instance();
    const Table table = FromStored(settings.getBinary(kSetting, QStringLiteral("Hookkeys2")),
                                   settings.getBinary(kSetting, QStringLiteral("Hookkeys")));
    if (imeControl)
        *imeControl = __GetProfileInt(kSetting, QStringLiteral("IMEControl"), 0) != 0;
    return table;
}

QByteArray Encode(const Table &table)
{
    // Bytes 8-15 of every entry stay zero.
    QByteArray bytes(kSixEntries, '\0');
    for (int i = 0; i < kEntries; ++i) {
        char *at = bytes.data() + qsizetype(i) * kEntrySize;
        qToLittleEndian<qint32>(table[size_t(i)].vk, at);
        qToLittleEndian<qint32>(table[size_t(i)].modifier, at + 4);
    }
    return bytes;
}

QStringList KeyItems()
{
    QStringList items{QStringLiteral("なし")};
    for (char c = 'A'; c <= 'Z'; ++c)
        items << QString(QLatin1Char(c));
    for (char c = '0'; c <= '9'; ++c)
        items << QString(QLatin1Char(c));
    for (int f = 1; f <= 12; ++f)
        items << QStringLiteral("F%1").arg(f);
    return items;
}

QStringList ModifierItems()
{
    return {QStringLiteral("Ctrl+Shift"), QStringLiteral("Ctrl+Alt"), QStringLiteral("Alt")};
}

// Item of a virtual key: 'C' (0x43) gives 3, '5' gives 32, 0x70 gives 37; any other key gives 0.
int KeyItemOfVirtualKey(int vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return vk - 'A' + kLetters;
    if (vk >= '0' && vk <= '9')
        return vk - '0' + kDigits;
    if (vk >= 0x70 && vk <= 0x7B)
        return vk - 0x70 + kFunctionKeys;
    return 0;
}

// Inverse of KeyItemOfVirtualKey: item 3 gives 0x43, 32 gives 0x35, 37 gives 0x70; 0, or 49 and
// above, give -1.
int VirtualKeyOfKeyItem(int item)
{
    if (item >= kLetters && item < kDigits)
        return item + 0x40;
    if (item >= kDigits && item < kFunctionKeys)
        return item + 0x15;
    if (item >= kFunctionKeys && item < kKeyItems)
        return item + 0x4B;
    return -1;
}

QString KeyText(const HOOKKEYDATA &entry)
{
    if (entry.vk == -1 || entry.vk == 47)
        return {};
    // Modifiers 0 and 1 pick their own prefixes; any other value reads as Alt.
    const QString modifier = entry.modifier == 0 ? QStringLiteral("Ctrl+Shift+")
        : entry.modifier == 1                    ? QStringLiteral("Ctrl+Alt+")
                                                 : QStringLiteral("Alt+");
    if (entry.vk >= 0x70 && entry.vk <= 0x7B)
        return modifier + QStringLiteral("F%1").arg(entry.vk - 0x70 + 1);
    // Letters and digits show as the character whose code is vk.
    return modifier + QChar(char16_t(entry.vk));
}

UINT MessageOfCommand(qint32 command)
{
    for (size_t n = 0; n < kMessageCommands.size(); ++n) {
        if (kMessageCommands[n] == command)
            return WM_VOPA_HOTKEY1 + UINT(n);
    }
    // A command not among the six has no message.
    return 0;
}

qint32 CommandOfMessage(UINT message)
{
    // Messages outside the range give command 0 rather than indexing the table.
    if (message < WM_VOPA_HOTKEY1 || message > WM_VOPA_HOTKEY6)
        return 0;
    return kMessageCommands[message - WM_VOPA_HOTKEY1];
}

bool MessageTakesCaptureSource(UINT message)
{
    return message >= WM_VOPA_HOTKEY1 && message <= WM_VOPA_HOTKEY6 && kTakesSource[message - WM_VOPA_HOTKEY1];
}

} // namespace HookKeyTable
