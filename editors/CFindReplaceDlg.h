#pragma once

#include <QDialog>
#include <QPoint>

#include <optional>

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

    // Where it was put when what was stored lay off the screens of the day:
    // answered there, the stored place stays the user's.
    std::optional<QPoint> m_fittedAt;
};
