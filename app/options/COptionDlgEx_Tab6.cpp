/*
 * Builds the shortcut page as one grid row per hot key entry, each with a modifier list and a key
 * list named by the matching ids in kModifierLists and kKeyLists. ShowTable and Table convert
 * between those rows and a HookKeyTable::Table by list position, and Writes encodes the table into
 * one key next to the input method switch.
 */
#include "app/options/COptionDlgEx_Tab6.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

using Keys = OptionKeys;

const char *const kRowLabels[HookKeyTable::kEntries] = {
    "新しい紙を開く/閉じる",       "定型文を貼り付け",          "選択中の文書を取り込む",
    "前回の続きから編集する/閉じる", "選択中の文字だけ取り込む", "任意テキストを貼り付け",
};

} // namespace

COptionDlgEx_Tab6::COptionDlgEx_Tab6(QWidget *parent)
    : OptionPage(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    for (int entry = 0; entry < HookKeyTable::kEntries; ++entry) {
        auto *modifiers = new QComboBox(this);
        // Each row's lists take the ids at the row's position, so row order, label order and table
        // order must agree.
        Named(modifiers, kModifierLists[size_t(entry)]);
        modifiers->addItems(HookKeyTable::ModifierItems());
        auto *keys = new QComboBox(this);
        Named(keys, kKeyLists[size_t(entry)]);
        keys->addItems(HookKeyTable::KeyItems());
        grid->addWidget(new QLabel(QString::fromUtf8(kRowLabels[entry]), this), entry, 0);
        grid->addWidget(modifiers, entry, 1);
        grid->addWidget(new QLabel(QStringLiteral("+"), this), entry, 2);
        grid->addWidget(keys, entry, 3);
    }
    layout->addLayout(grid);
    AddCheckBox(layout, IDC_IMECONTROL, QStringLiteral("日本語入力を変換キーでオン、無変換キーでオフにする"),
                Keys::IMEControl);
    layout->addStretch();
    // The one settings store, in INI use as well: what OK wrote is what
    // this page and the station read.
    ShowTable(HookKeyTable::LoadHookKeys());
}

QComboBox *COptionDlgEx_Tab6::KeyList(int entry) const
{
    return Control<QComboBox>(kKeyLists[size_t(entry)]);
}

QComboBox *COptionDlgEx_Tab6::ModifierList(int entry) const
{
    return Control<QComboBox>(kModifierLists[size_t(entry)]);
}

void COptionDlgEx_Tab6::ShowTable(const HookKeyTable::Table &table)
{
    for (int entry = 0; entry < HookKeyTable::kEntries; ++entry) {
        const HOOKKEYDATA &key = table[size_t(entry)];
        // The virtual key becomes a list position through the key table's own mapping.
        KeyList(entry)->setCurrentIndex(HookKeyTable::KeyItemOfVirtualKey(key.vk));
        // A modifier outside the list selects nothing.
        ModifierList(entry)->setCurrentIndex(key.modifier >= 0 && key.modifier <= 2 ? key.modifier : -1);
    }
}

HookKeyTable::Table COptionDlgEx_Tab6::Table() const
{
    HookKeyTable::Table table;
    for (int entry = 0; entry < HookKeyTable::kEntries; ++entry) {
        table[size_t(entry)].vk = HookKeyTable::VirtualKeyOfKeyItem(KeyList(entry)->currentIndex());
        // An unselected list yields -1, so a row with nothing chosen is stored with -1 for that
        // part.
        table[size_t(entry)].modifier = ModifierList(entry)->currentIndex();
    }
    return table;
}

QList<OptionKeys::Write> COptionDlgEx_Tab6::Writes() const
{
    // The whole table is stored as one encoded value under HookKeys2.
    return {CheckWrite(Keys::IMEControl, IDC_IMECONTROL), {Keys::HookKeys2, HookKeyTable::Encode(Table())}};
}

void COptionDlgEx_Tab6::ResetToBeginner()
{
    SetChecked(IDC_IMECONTROL, false);
    // The defaults are only shown here; nothing is stored until Writes runs.
    ShowTable(HookKeyTable::Defaults());
}
