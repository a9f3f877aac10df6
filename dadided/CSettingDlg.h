#pragma once

#include <QDialog>

#include <array>

class QLineEdit;

// "ファイル登録": the five text files the free-text menu offers
// (SelFile/"0" to "4"), each typed in or chosen with "参照".
class CSettingDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kFiles = 5;

    explicit CSettingDlg(QWidget *parent = nullptr);

    QLineEdit *Edit(int k) const { return m_edits[size_t(k)]; }
    // Writes the five entries (an emptied one unregisters its file).
    void accept() override;

private:
    void Browse(int k);

    std::array<QLineEdit *, kFiles> m_edits{};
};
