#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;

// 文字コード指定の再読込: the notice before a paper is read again in a chosen
// code. Its check box, kept on OK, stops the notice for the next time.
class CCharsetReloadDlg : public QDialog
{
    Q_OBJECT

public:
    enum { IDD = 548, IDC_NO_MORE = 1456, IDC_TEXT = 1457 };

    // name: the code as the notice names it.
    explicit CCharsetReloadDlg(const QString &name, QWidget *parent = nullptr);

    // Writes Option/CHARSET_RELOAD_NOMESSAGE from the check box.
    void accept() override;
    bool NoMoreNotice() const;

private:
    QCheckBox *m_noMore;
};
