/*
 * Tests how the six-entry hotkey table is decoded from its stored binary forms and encoded back,
 * how keys are spelled as text, how commands map to window messages and back, and how virtual keys
 * map to key list items. A stored HookKeys2 value takes precedence over Hookkeys. A stored value
 * that is too long is ignored. Slots the stored bytes do not reach keep the defaults.
 */
#include "platform/HookKeyTable.h"

#include "platform/VopaSet.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Builds a stored value of exactly size bytes: one 16-byte little-endian record per key (vk,
// modifier, command, a zero), written only while the whole record fits. For example, kSix at 80
// bytes writes five records and drops '9', and size 18 holds one record plus two zero bytes.
QByteArray stored(const QList<std::pair<int, int>> &keys, qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < keys.size() && (i + 1) * 16 <= bytes.size(); ++i) {
        qToLittleEndian<qint32>(keys[i].first, bytes.data() + 16 * i);
        qToLittleEndian<qint32>(keys[i].second, bytes.data() + 16 * i + 4);
        qToLittleEndian<qint32>(9999, bytes.data() + 16 * i + 8); // stored commands never count
        qToLittleEndian<qint32>(0, bytes.data() + 16 * i + 12);
    }
    return bytes;
}

struct Expected
{
    qint32 vk;
    qint32 modifier;
};

// The command always comes from kCommands and enabled is always 1, whatever the stored record
// held, so the stored 9999 must never show up here.
void expectTable(const HookKeyTable::Table &table, const std::array<Expected, 6> &expected, const char *what)
{
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(std::string(what) + " entry " + std::to_string(i));
        EXPECT_EQ(table[size_t(i)].vk, expected[size_t(i)].vk);
        EXPECT_EQ(table[size_t(i)].modifier, expected[size_t(i)].modifier);
        EXPECT_EQ(table[size_t(i)].command, HookKeyTable::kCommands[size_t(i)]);
        EXPECT_EQ(table[size_t(i)].enabled, 1);
    }
}

const QList<std::pair<int, int>> kSix = {{'A', 1}, {'B', 2}, {'C', 0}, {'D', 1}, {0x70, 2}, {'9', 1}};
// The table when nothing usable is stored; partial stored forms keep these values in the slots
// they do not reach.
const std::array<Expected, 6> kDefaults = {{{'K', 0}, {'1', 2}, {'G', 0}, {'J', 0}, {'T', 0}, {'2', 2}}};

} // namespace

TEST(HookKeyTableTest, TheThreeStoredFormsAndTheDefaults)
{
    // In "too long HookKeys2", the 112-byte value is rejected and the 64-byte Hookkeys is read
    // instead: Z fills entry 0, its zeroed records give 0,0 for entries 1 to 3, and entries 4 and
    // 5 keep the defaults.
    const struct
    {
        const char *what;
        std::optional<QByteArray> hookKeys2;
        std::optional<QByteArray> hookKeys;
        std::array<Expected, 6> expected;
    } cases[] = {
        {"nothing stored", std::nullopt, std::nullopt, kDefaults},
        {"96 bytes", stored(kSix, 96), std::nullopt,
         {{{'A', 1}, {'B', 2}, {'C', 0}, {'D', 1}, {0x70, 2}, {'9', 1}}}},
        {"80 bytes: free text on Alt+2", stored(kSix, 80), std::nullopt,
         {{{'A', 1}, {'B', 2}, {'C', 0}, {'D', 1}, {0x70, 2}, {'2', 2}}}},
        {"64 bytes of Hookkeys: Ctrl+Shift+T and Alt+2", std::nullopt, stored(kSix, 64),
         {{{'A', 1}, {'B', 2}, {'C', 0}, {'D', 1}, {'T', 0}, {'2', 2}}}},
        {"HookKeys2 wins over Hookkeys", stored(kSix, 96), stored({{'Z', 0}}, 64),
         {{{'A', 1}, {'B', 2}, {'C', 0}, {'D', 1}, {0x70, 2}, {'9', 1}}}},
        {"too long HookKeys2: the older value", stored(kSix, 112), stored({{'Z', 0}}, 64),
         {{{'Z', 0}, {0, 0}, {0, 0}, {0, 0}, {'T', 0}, {'2', 2}}}},
        {"both too long: defaults", stored(kSix, 112), stored(kSix, 80), kDefaults},
        {"a short odd size fills the start", stored({{'Q', 1}}, 18), std::nullopt,
         {{{'Q', 1}, {'1', 2}, {'G', 0}, {'J', 0}, {'T', 0}, {'2', 2}}}},
        {"no key", stored({{-1, 0}}, 96), std::nullopt,
         {{{-1, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}}},
    };
    for (const auto &c : cases)
        expectTable(HookKeyTable::FromStored(c.hookKeys2, c.hookKeys), c.expected, c.what);
}

TEST(HookKeyTableTest, ReadFromTheOneSettingsStoreInAnyCase)
{
    // Only 80 bytes are stored, so entry 5 must come out as the default '2' rather than the
    // dropped '9'.
    VopaSet::instance().writeBinary("Setting", "HookKeys2", stored(kSix, 80));
    VopaSet::instance().writeInt("Setting", "IMEControl", 1);
    bool ime = false;
    const HookKeyTable::Table table = HookKeyTable::LoadHookKeys(&ime);
    EXPECT_EQ(table[0].vk, 'A');
    EXPECT_EQ(table[5].vk, '2');
    EXPECT_TRUE(ime);
    // What the settings dialog writes (command and enabled 0) reads back
    // the same.
    const QByteArray written = HookKeyTable::Encode(table);
    // Encode writes all six 16-byte records, and the command and enabled fields of the first
    // record (bytes 8 to 15) are zero.
    ASSERT_EQ(written.size(), 96);
    EXPECT_EQ(written.mid(8, 8), QByteArray(8, '\0'));
    const HookKeyTable::Table again = HookKeyTable::FromStored(written, std::nullopt);
    for (int i = 0; i < HookKeyTable::kEntries; ++i) {
        EXPECT_EQ(again[size_t(i)].vk, table[size_t(i)].vk);
        EXPECT_EQ(again[size_t(i)].modifier, table[size_t(i)].modifier);
    }
    // Removed so that later tests start with nothing stored.
    VopaSet::instance().removeValue("Setting", "HookKeys2");
}

TEST(HookKeyTableTest, KeyTextsAndMessages)
{
    // Modifier 0 spells Ctrl+Shift, 1 spells Ctrl+Alt and 2 spells Alt; a vk of -1, or one outside
    // the key items such as 47, gives no text.
    EXPECT_EQ(HookKeyTable::KeyText({'K', 0, 0, 1}), QStringLiteral("Ctrl+Shift+K"));
    EXPECT_EQ(HookKeyTable::KeyText({'7', 1, 0, 1}), QStringLiteral("Ctrl+Alt+7"));
    EXPECT_EQ(HookKeyTable::KeyText({0x7B, 2, 0, 1}), QStringLiteral("Alt+F12"));
    EXPECT_TRUE(HookKeyTable::KeyText({-1, 0, 0, 1}).isEmpty());
    EXPECT_TRUE(HookKeyTable::KeyText({47, 0, 0, 1}).isEmpty());

    // Every command has its message and back; only new paper and continue
    // leave the capture source alone.
    for (qint32 command : HookKeyTable::kCommands) {
        const UINT message = HookKeyTable::MessageOfCommand(command);
        ASSERT_NE(message, 0u) << command;
        EXPECT_EQ(HookKeyTable::CommandOfMessage(message), command);
        EXPECT_EQ(HookKeyTable::MessageTakesCaptureSource(message), command != 32787 && command != 33186);
    }
    // A message past WM_VOPA_HOTKEY6 maps to no command, which is 0.
    EXPECT_EQ(HookKeyTable::CommandOfMessage(WM_VOPA_HOTKEY1), 33121);
    EXPECT_EQ(HookKeyTable::CommandOfMessage(WM_VOPA_HOTKEY1 + 2), 32787);
    EXPECT_EQ(HookKeyTable::CommandOfMessage(WM_VOPA_HOTKEY6 + 1), 0);
}

TEST(HookKeyTableTest, KeyItems)
{
    const struct
    {
        int vk;
        int item;
    } cases[] = {{-1, 0}, {'A', 1}, {'Z', 26}, {'0', 27}, {'9', 36}, {0x70, 37}, {0x7B, 48}, {47, 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(HookKeyTable::KeyItemOfVirtualKey(c.vk), c.item) << c.vk;
        if (c.item != 0) {
            EXPECT_EQ(HookKeyTable::VirtualKeyOfKeyItem(c.item), c.vk) << c.item;
        }
    }
    // Item 0 and items past 48 give -1, the value for no key.
    EXPECT_EQ(HookKeyTable::VirtualKeyOfKeyItem(0), -1);
    EXPECT_EQ(HookKeyTable::VirtualKeyOfKeyItem(49), -1);
    EXPECT_EQ(HookKeyTable::KeyItems().size(), 49);
    EXPECT_EQ(HookKeyTable::KeyItems().at(37), QStringLiteral("F1"));
}
