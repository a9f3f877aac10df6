#pragma once

#include <QDialog>

// The question of a replace, hit by hit: replace (Accepted), skip (kSkip)
// or stop (Rejected). It opens where the user last left it.
class CFindReplaceDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kSkip = 7; // IDNO

    explicit CFindReplaceDlg(QWidget *owner);

    void OnOK();
    void OnSkip();
    void OnCancel();

protected:
    void reject() override { OnCancel(); }

private:
    void SavePosition();
};
