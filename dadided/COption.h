#pragma once

#include "platform/HookKeyTable.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;

// The capture settings dialog, "取り込みの設定": the drop window, the
// browser's context menu, the appendix, how images are kept, the target box
// and the six hot keys. Nothing is stored before OK; OK writes the settings,
// asks the resident station to take the new keys and runs the context-menu
// set-up.
class COption : public QDialog
{
    Q_OBJECT

public:
    explicit COption(QWidget *parent = nullptr);

    // OnInitDialog: the controls from the settings.
    void OnInitDialog();
    void accept() override;

    QCheckBox *CheckBox(int id) const;
    QComboBox *ImageStorage() const { return m_imageStorage; }
    QComboBox *TargetBox() const { return m_targetBox; }
    QComboBox *KeyList(int entry) const { return m_keys[size_t(entry)]; }
    QComboBox *ModifierList(int entry) const { return m_modifiers[size_t(entry)]; }

    void OnUseDropDlg();
    void OnCleaner();
    void OnBeginnerSettings();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void BuildControls();

    struct Check
    {
        int id;
        const char *key;
        int defaultValue;
        QCheckBox *box;
    };
    std::array<Check, 6> m_checks;
    QComboBox *m_imageStorage = nullptr;
    QComboBox *m_targetBox = nullptr;
    std::array<QComboBox *, HookKeyTable::kEntries> m_keys{};
    std::array<QComboBox *, HookKeyTable::kEntries> m_modifiers{};
    bool m_bContextMenuWasOn = false;
};
