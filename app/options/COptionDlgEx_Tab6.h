#pragma once

#include "app/options/OptionPage.h"
#include "platform/HookKeyTable.h"

#include <array>

class QComboBox;

// The shortcut page: the capture station's six hot keys, each a modifier
// and a key, and the input method's switch keys.
class COptionDlgEx_Tab6 : public OptionPage
{
    Q_OBJECT

public:
    enum { IDC_IMECONTROL = 1362 };
    // The key and modifier lists of the six rows, in the table's order.
    static constexpr std::array<int, HookKeyTable::kEntries> kKeyLists = {1200, 1357, 1355, 1354, 1356, 1358};
    static constexpr std::array<int, HookKeyTable::kEntries> kModifierLists = {1361, 1204, 1202, 1201, 1203, 1205};

    explicit COptionDlgEx_Tab6(QWidget *parent = nullptr);

    QList<OptionKeys::Write> Writes() const override;
    void ResetToBeginner() override;

    // The table as the rows show it: no key is -1, no modifier -1; command
    // and enabled are the station's to set.
    HookKeyTable::Table Table() const;

private:
    void ShowTable(const HookKeyTable::Table &table);
    QComboBox *KeyList(int entry) const;
    QComboBox *ModifierList(int entry) const;
};
