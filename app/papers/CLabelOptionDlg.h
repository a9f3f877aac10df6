#pragma once

#include "common/WinTypes.h"

#include <QDialog>

#include <array>

class CFileSet;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// 重要度の項目: the names, colours, bold flags and sounds of the seven
// importance labels, written to "Label\1" .. "Label\7" on OK, after which
// the paper set reads its label definitions again.
class CLabelOptionDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kRows = 7;

    explicit CLabelOptionDlg(CFileSet &files, QWidget *parent = nullptr);

    void accept() override;
    // The colour of row n (1 .. 7).
    COLORREF RowColor(int n) const { return m_colors[size_t(n - 1)]; }

private:
    void ChooseColor(int n);
    void PaintSwatch(int n);

    CFileSet &m_files;
    std::array<COLORREF, kRows> m_colors{};
    std::array<QLineEdit *, kRows> m_names{};
    std::array<QPushButton *, kRows> m_swatches{};
    std::array<QCheckBox *, kRows> m_bold{};
    std::array<QComboBox *, kRows> m_sounds{};
};
